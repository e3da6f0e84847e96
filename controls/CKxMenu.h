#pragma once

#include "controls/KxControlsGlobal.h"

#include <QList>
#include <QMenu>
#include <QPointer>

// A separator line painted above or below an action of a CKxMenu.
struct strut_menu_action
{
    QPointer<QAction> action; // not owned; null once the action is gone
    bool below = true; // true: under the action; false: above it
};

// The context and drop-down menu of the client's windows: frameless and translucent, styled by
// a sheet, with an optional background picture drawn in nine slices and separators painted as
// thin grey lines. A plain menu keeps the platform's look.
class KXCONTROLS_EXPORT CKxMenu : public QMenu
{
    Q_OBJECT
public:
    explicit CKxMenu(QWidget *parent = nullptr, bool plain = false);
    ~CKxMenu() override;

    void setStyleSheetToControl();
    // Applies the sheet with extra item padding; the padding is not kept.
    void setActiomHeight(int padding);
    void setBgImage(const QString &image);
    // The slice widths of the background picture: left(), top(), right(), bottom().
    void setBorder(QRect border);
    // The contents margins: left(), top(), right(), bottom().
    void setMargin(QRect margin);

    using QMenu::addSeparator;
    // Adds a separator at the end and paints a line under `after`.
    QAction *addSeparator(QAction *after);
    // Inserts a separator before `before` and paints a line above it.
    QAction *insertSeparator(QAction *before);
    void clearSeparator();

    // Shows the menu where it was moved to.
    void show();
    // Opens the menu at the cursor, kept inside the desktop; nothing without actions. The
    // argument is not used.
    void showInCurrentPos(QWidget *widget);

    // The sheet setStyleSheetToControl applies.
    QString composedStyleSheet() const;
    // The slice widths left, top, right, bottom.
    QRect sliceWidths() const;

    // Whether a menu of this process has asked for its drop shadow to be removed; tests reset it.
    static bool dropShadowRemoved();
    static void resetDropShadowForTests();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_nLeft = 15;
    int m_nTop = 15;
    int m_nRight = 14;
    int m_nBottom = 14;
    QString m_strBgImage;
    bool m_bPlain = false;
    QString m_strMenuSheet;
    QString m_strItemSheet;
    QString m_strSelectedSheet;
    QList<strut_menu_action *> m_separators;
};
