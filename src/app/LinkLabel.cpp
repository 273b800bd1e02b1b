/*
 * Gives the label a hand cursor and runs OnClick through Dispatch when the left button is released
 * inside the label.
 */
#include "app/LinkLabel.h"

#include <QMouseEvent>

#include "app/EventDispatch.h"

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        OnClick)
        Dispatch(OnClick);
}
