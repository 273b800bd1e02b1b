// A text label used as a link: it reports clicks and holds the address it stands for. The
// address is not shown as a tooltip.
#pragma once

#include <QLabel>
#include <functional>
#include <string>

class LinkLabel : public QLabel {
  public:
    explicit LinkLabel(QWidget* parent);

    std::string Hint;
    std::function<void()> OnClick;

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
