/*
 * Builds a modal form from a compressor's settings request and reads the edited values back. Only
 * the settings the request says the compressor has get a row. The constructor copies the incoming
 * settings into shown_ and fills the widgets from that copy. Settings() starts from the same copy
 * and overwrites only the fields that have a widget. InstallCompressorSettingsDialog registers a
 * provider that runs the dialog and returns the settings on OK, or nothing on Cancel.
 */
#include "qt/CompressorSettingsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Each spin box's lowest value stands for "not set here": the recording's own value is used.
QSpinBox* SpinBox(int notSet, int maximum, int value, const QString& notSetText,
                  const QString& suffix) {
    auto* box = new QSpinBox;
    // The range is set before the value because a new QSpinBox allows only 0..99, so setting a bit
    // rate of 5000 first would clamp it to 99.
    box->setRange(notSet, maximum);
    box->setSpecialValueText(notSetText);
    box->setSuffix(suffix);
    box->setValue(value);
    return box;
}

}  // namespace

CompressorSettingsDialog::CompressorSettingsDialog(const vfw::SettingsDialogRequest& request,
                                                   QWidget* parent)
    : QDialog(parent), shown_(request.current) {
    setWindowTitle(QString::fromStdString(request.name) + " settings");
    auto* form = new QFormLayout;
    if (request.hasQuality) {
        // Stored quality is in hundredths of a percent and is shown as whole percents: 7500 shows
        // as 75 %. Any negative value becomes -1, which shows the not-set text.
        int percent = shown_.quality < 0 ? -1 : shown_.quality / 100;
        quality_ = SpinBox(-1, 100, percent, "Recording's own", " %");
        form->addRow("Quality:", quality_);
    }
    if (request.hasKeyFrames) {
        keyFrames_ = SpinBox(0, 10000, shown_.keyFrameEvery, "Recording's own", " frames");
        form->addRow("Key frame at least every:", keyFrames_);
    }
    if (request.hasBitRate) {
        bitRate_ = SpinBox(0, 1000000, shown_.bitRateKbps, "Off (quality decides)", " kbit/s");
        form->addRow("Bit rate:", bitRate_);
    }
    if (!request.presets.empty()) {
        preset_ = new QComboBox;
        preset_->addItem("Encoder default");
        for (const std::string& preset : request.presets)
            preset_->addItem(QString::fromStdString(preset));
        int current = preset_->findText(QString::fromStdString(shown_.preset));
        // Index 0 stands for no preset; an empty name, or a name missing from the compressor's
        // list, selects it.
        preset_->setCurrentIndex(shown_.preset.empty() || current < 0 ? 0 : current);
        form->addRow("Speed:", preset_);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromStdString(request.description)));
    layout->addLayout(form);
    layout->addWidget(buttons);
}

vfw::EncoderSettings CompressorSettingsDialog::Settings() const {
    vfw::EncoderSettings settings = shown_;
    if (quality_ != nullptr)
        settings.quality = quality_->value() < 0 ? -1 : quality_->value() * 100;
    if (keyFrames_ != nullptr) settings.keyFrameEvery = keyFrames_->value();
    if (bitRate_ != nullptr) settings.bitRateKbps = bitRate_->value();
    if (preset_ != nullptr)
        settings.preset =
            preset_->currentIndex() == 0 ? std::string() : preset_->currentText().toStdString();
    return settings;
}

void InstallCompressorSettingsDialog() {
    vfw::SetCompressorDialogProvider(
        [](const vfw::SettingsDialogRequest& request) -> std::optional<vfw::EncoderSettings> {
            CompressorSettingsDialog dialog(request, static_cast<QWidget*>(request.owner));
            // exec runs the dialog modally; only OK returns settings, while Cancel or closing the
            // window gives nullopt.
            if (dialog.exec() != QDialog::Accepted) return std::nullopt;
            return dialog.Settings();
        });
}
