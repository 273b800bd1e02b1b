/*
 * Raises OnChange from two places: on every valueChanged, and after user input whose action left
 * the value unchanged. actionTriggered sets a pending flag and valueChanged clears it and raises,
 * so AsUserInput raises again only when the flag outlived the input.
 */
#include "app/TrackBar.h"

#include "app/EventDispatch.h"

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    // The desktop library's defaults: 0 to 10, ticks below the track at every position.
    setRange(0, 10);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setPageStep(2);
    setFocusPolicy(Qt::StrongFocus);
    // Qt emits this before the new value is applied, so the valueChanged of an action that moves
    // the position clears the flag right after.
    connect(this, &QAbstractSlider::actionTriggered, this, [this] { actionPending_ = true; });
    connect(this, &QAbstractSlider::valueChanged, this, [this] {
        actionPending_ = false;
        Raise();
    });
}

void TrackBar::SetMax(int maximum) {
    // Refused silently: nothing is clamped and OnChange is not raised.
    if (maximum < minimum()) return;
    setMaximum(maximum);
}

void TrackBar::Raise() {
    if (OnChange) Dispatch(OnChange);
}

template <typename Input>
void TrackBar::AsUserInput(Input input) {
    actionPending_ = false;
    input();
    if (actionPending_) {
        actionPending_ = false;
        Raise();
    }
}

void TrackBar::keyPressEvent(QKeyEvent* event) {
    AsUserInput([&] { QSlider::keyPressEvent(event); });
}

void TrackBar::mousePressEvent(QMouseEvent* event) {
    AsUserInput([&] { QSlider::mousePressEvent(event); });
}

void TrackBar::mouseMoveEvent(QMouseEvent* event) {
    AsUserInput([&] { QSlider::mouseMoveEvent(event); });
}

void TrackBar::mouseReleaseEvent(QMouseEvent* event) {
    AsUserInput([&] { QSlider::mouseReleaseEvent(event); });
}

void TrackBar::wheelEvent(QWheelEvent* event) {
    AsUserInput([&] { QSlider::wheelEvent(event); });
}

void TrackBar::timerEvent(QTimerEvent* event) {
    AsUserInput([&] { QSlider::timerEvent(event); });
}
