/*
 * Gives two combo boxes, one plain and one for fonts, the same look and the same row limit. Both
 * take their style sheet from commonStyleSheet when they are constructed, so a later change of
 * skin or UI factor does not reach an existing box by itself.
 */
#include "input/CKXGeneralCombobox.h"

#include "foundation/ClientGlobals.h"

#include <QListView>

namespace {

constexpr int kVisibleItems = 10;

} // namespace

QString CKXGeneralCombobox::commonStyleSheet()
{
    const QString arrow = KxClient::skinPath(
        QStringLiteral(":/ChatDialog"), QStringLiteral("/ChatDialog/TextToolbarComboArrow.png"));
    return QStringLiteral(
        "QComboBox { border: 1px solid rgb(179, 179, 179); min-width: 9px; background-color: "
        "rgb(255, 255, 255); margin: 0px 0px 0px 0px; padding: 1px 2px 1px 2px; border-radius: "
        "0px; }"
        "QComboBox::down-arrow { }"
        "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right; "
        "border-width: 1px; margin: 0px 0px 0px 0px; border-image: url(%1); }"
        "QComboBox QAbstractItemView { border: 1px solid rgb(179, 179, 179); background-color: "
        "rgb(255, 255, 255); }"
        "QComboBox QAbstractItemView QScrollBar:vertical { border: 0px solid gray; width: 8px; "
        "margin: 0px 0 0px 0; border-radius: 0px; background-color: rgb(255,255,255); }"
        "QComboBox QAbstractItemView QScrollBar::handle:vertical { min-height: 10px; height: "
        "12px; margin: 0px 0px 0px 0px; border-radius: 0px; background-color: rgb(179, 179, "
        "179); }"
        "QComboBox QAbstractItemView QScrollBar::add-line:vertical, "
        "QScrollBar::sub-line:vertical { width: 0px; height: 0px; }"
        "QComboBox QAbstractItemView QScrollBar::up-arrow:vertical, "
        "QScrollBar::down-arrow:vertical { width: 0px; height: 0px; }"
        "QComboBox QAbstractItemView QScrollBar::add-page:vertical, "
        "QScrollBar::sub-page:vertical { border-radius: 0px; width: 0px; height: 0px; }")
        .arg(arrow);
}

CKXGeneralCombobox::CKXGeneralCombobox(QWidget *parent)
    : QComboBox(parent)
{
    // Setting a QListView makes the pop-up an item view that the QAbstractItemView rules of the
    // sheet can style.
    setView(new QListView(this));
    setMaxVisibleItems(kVisibleItems);
    // The fraction is cut off: a factor of 1.25 gives 17 pixels, not 17.5.
    const int size = int(14 * KxClient::uiFactor());
    // The arg call applies only to the appended part, where it fills both places marked %1; the
    // common sheet already has its arrow path.
    setStyleSheet(commonStyleSheet()
        + QStringLiteral(
            "QComboBox{ font-size: %1px; } QComboBox QAbstractItemView{font-size: %1px}")
              .arg(size));
}

CKXGeneralFontComboBox::CKXGeneralFontComboBox(QWidget *parent)
    : QFontComboBox(parent)
{
    // No view is set here, since QFontComboBox brings its own way of drawing font names.
    setMaxVisibleItems(kVisibleItems);
    setStyleSheet(CKXGeneralCombobox::commonStyleSheet());
}
