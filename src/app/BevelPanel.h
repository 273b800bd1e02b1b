// A panel as the window's layout uses it: a 1-pixel raised bevel, an optional caption drawn
// centred, size constraints, and children placed by alignment inside the bevel. Placement
// follows the desktop library the window was designed with: top-aligned children stack down
// from the top at full width, bottom-aligned ones up from the bottom, left-aligned ones take the
// full height left over, and a client-aligned child gets the rest; each is then held within its
// own constraints, keeping its top-left corner.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QString>
#include <vector>

enum class Align { Top, Bottom, Left, Client };

// Limits on a control's size; 0 means no limit. Lowering a maximum below the minimum lowers the
// minimum with it, raising a minimum above the maximum raises the maximum.
struct SizeConstraints {
    int MinWidth = 0;
    int MaxWidth = 0;
    int MinHeight = 0;
    int MaxHeight = 0;

    void SetMaxHeight(int value);
    void SetMinHeight(int value);
    void SetMaxWidth(int value);
    void SetMinWidth(int value);
    QSize Apply(QSize size) const;
};

// The aligned children of one parent, in the order they were added.
class AlignedChildren {
  public:
    void Add(QWidget* child, Align align);
    // Places the visible children inside area and has each panel among them place its own.
    void Arrange(QRect area) const;

  private:
    struct Entry {
        QPointer<QWidget> widget;
        Align align;
    };
    std::vector<Entry> entries_;
};

class BevelPanel : public QFrame {
  public:
    explicit BevelPanel(QWidget* parent);

    void SetCaption(const QString& caption);
    const QString& Caption() const { return caption_; }

    SizeConstraints Constraints;
    AlignedChildren Aligned;

    // Places the aligned children inside the bevel.
    void Realign();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QString caption_;
};
