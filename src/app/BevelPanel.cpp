/*
 * Implements the panel's layout: SizeConstraints keeps each minimum and maximum from crossing and
 * clamps sizes, AlignedChildren places children in four passes over its list, and BevelPanel calls
 * Realign on every resize. Realign gives Arrange the rect inset by one pixel on each side for the
 * bevel. Arrange sets each child's geometry and, when the child is itself a BevelPanel, realigns
 * it straight away, so nested panels are laid out in the same call. Constraints are read only for
 * BevelPanel children; other widgets keep the size offered, floored at 0.
 */
#include "app/BevelPanel.h"

#include <QPainter>
#include <algorithm>

// A value of 0 clears the maximum and leaves the minimum alone; with MinHeight 50,
// SetMaxHeight(30) lowers MinHeight to 30.
void SizeConstraints::SetMaxHeight(int value) {
    MaxHeight = value;
    if (value > 0 && MinHeight > value) MinHeight = value;
}

// With MaxHeight 30, SetMinHeight(50) raises MaxHeight to 50; an unset maximum of 0 stays 0.
void SizeConstraints::SetMinHeight(int value) {
    MinHeight = value;
    if (MaxHeight > 0 && MaxHeight < value) MaxHeight = value;
}

void SizeConstraints::SetMaxWidth(int value) {
    MaxWidth = value;
    if (value > 0 && MinWidth > value) MinWidth = value;
}

void SizeConstraints::SetMinWidth(int value) {
    MinWidth = value;
    if (MaxWidth > 0 && MaxWidth < value) MaxWidth = value;
}

// The maximum is applied before the minimum, so the minimum wins if the two cross. The final floor
// at 0 keeps a negative size, offered by an area already used up, out of setGeometry.
QSize SizeConstraints::Apply(QSize size) const {
    int width = size.width();
    int height = size.height();
    if (MaxWidth > 0) width = std::min(width, MaxWidth);
    if (MinWidth > 0) width = std::max(width, MinWidth);
    if (MaxHeight > 0) height = std::min(height, MaxHeight);
    if (MinHeight > 0) height = std::max(height, MinHeight);
    return {std::max(width, 0), std::max(height, 0)};
}

void AlignedChildren::Add(QWidget* child, Align align) {
    // Entries whose widget has been destroyed, so that the QPointer is now null, are dropped here
    // rather than at destruction.
    std::erase_if(entries_, [](const Entry& entry) { return entry.widget == nullptr; });
    entries_.push_back({child, align});
}

namespace {

QSize Constrained(QWidget& widget, QSize size) {
    if (const auto* panel = dynamic_cast<const BevelPanel*>(&widget))
        return panel->Constraints.Apply(size);
    return {std::max(size.width(), 0), std::max(size.height(), 0)};
}

}  // namespace

void AlignedChildren::Arrange(QRect area) const {
    // Visibility as the parent means it (isHidden), so that a window not yet shown is laid out
    // as it will be shown.
    int left = area.left(), top = area.top();
    // Exclusive edges, since QRect::right() is one less than left plus width.
    int right = area.left() + area.width(), bottom = area.top() + area.height();
    auto place = [](QWidget& widget, int x, int y, QSize size) {
        widget.setGeometry(x, y, size.width(), size.height());
        if (auto* panel = dynamic_cast<BevelPanel*>(&widget)) panel->Realign();
    };
    // The passes run in this fixed order whatever the order of adding: top and bottom children
    // take the full width first, left children get only the height between them, and client
    // children get what is left. Within a pass, list order decides the stacking.
    for (Align pass : {Align::Top, Align::Bottom, Align::Left, Align::Client}) {
        for (const Entry& entry : entries_) {
            QWidget* widget = entry.widget;
            if (widget == nullptr || widget->isHidden() || entry.align != pass) continue;
            switch (pass) {
                case Align::Top: {
                    const QSize size = Constrained(*widget, {right - left, widget->height()});
                    place(*widget, left, top, size);
                    top += size.height();
                    break;
                }
                case Align::Bottom: {
                    const QSize size = Constrained(*widget, {right - left, widget->height()});
                    // Bottom children stack upward, so the first in the list sits lowest.
                    bottom -= size.height();
                    place(*widget, left, bottom, size);
                    break;
                }
                case Align::Left: {
                    const QSize size = Constrained(*widget, {widget->width(), bottom - top});
                    place(*widget, left, top, size);
                    left += size.width();
                    break;
                }
                case Align::Client:
                    // Every client child gets the same remaining rect and none of them shrinks it,
                    // so a second client child overlaps the first.
                    place(*widget, left, top, Constrained(*widget, {right - left, bottom - top}));
                    break;
            }
        }
    }
}

BevelPanel::BevelPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void BevelPanel::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void BevelPanel::Realign() {
    Aligned.Arrange(rect().adjusted(1, 1, -1, -1));
}

void BevelPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (caption_.isEmpty()) return;
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

void BevelPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    Realign();
}
