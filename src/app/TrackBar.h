// The position slider, with the behaviour the window's handlers rely on: setting the position
// from code clamps it into the range and, when it moves, raises OnChange before the setter
// returns; every scroll action of the user raises OnChange, even one that leaves the position
// where it was; a maximum below the minimum is refused and the old maximum stays.
#pragma once

#include <QSlider>
#include <functional>

class TrackBar : public QSlider {
  public:
    explicit TrackBar(QWidget* parent);

    int Position() const { return value(); }
    void SetPosition(int position) { setValue(position); }
    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    // A new maximum below the position pulls the position back to it, raising OnChange.
    void SetMax(int maximum);

    std::function<void()> OnChange;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    void Raise();
    // Runs one piece of the user's input and raises OnChange for a scroll action that did not
    // move the position (one that did has raised it already).
    template <typename Input>
    void AsUserInput(Input input);

    bool actionPending_ = false;
};
