// The settings dialog of a video compressor: quality, key-frame interval, bit rate and speed
// preset, each shown only when the compressor has it. Installed as the compression manager's
// dialog, it is what ICM_CONFIGURE shows; the choice is remembered by the compression manager.
#pragma once

#include <QDialog>

#include "platform/vfw/EncoderSettings.h"

class QComboBox;
class QSpinBox;

class CompressorSettingsDialog : public QDialog {
  public:
    CompressorSettingsDialog(const vfw::SettingsDialogRequest& request, QWidget* parent);

    // The settings as the dialog shows them now.
    vfw::EncoderSettings Settings() const;

  private:
    vfw::EncoderSettings shown_;
    QSpinBox* quality_ = nullptr;
    QSpinBox* keyFrames_ = nullptr;
    QSpinBox* bitRate_ = nullptr;
    QComboBox* preset_ = nullptr;
};

// Makes the dialog above the one ICM_CONFIGURE shows. The owner window handle callers pass is
// the QWidget* of the owning window (or null).
void InstallCompressorSettingsDialog();
