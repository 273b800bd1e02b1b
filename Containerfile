# orvanel-cli in an image, for converting an archive on a cluster (see docs/batch.md):
#   podman build -t tesmarin -f Containerfile .
FROM debian:12

WORKDIR /opt/tesmarin
# The packages first, so that a change to the sources does not install them again.
COPY scripts/setup.sh scripts/setup.sh
RUN bash scripts/setup.sh && rm -rf /var/lib/apt/lists/*

COPY . .
RUN rm -rf build \
    && cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    && cmake --build build --target orvanel-cli \
    && install -m 0755 build/src/cli/orvanel-cli /usr/local/bin/orvanel-cli \
    && orvanel-cli convert --help > /dev/null

# Videos are written as this user unless the scheduler says otherwise (runAsUser, or the
# user who submits the Slurm job).
RUN useradd --uid 1000 --create-home tesmarin
USER tesmarin
WORKDIR /home/tesmarin
ENTRYPOINT ["orvanel-cli"]
CMD ["--help"]
