/*
 * Builds the shared edit menu with translated labels, shows it at the mouse and checks whether the
 * clipboard holds text.
 */
#include "foundation/EditMenu.h"

#include "controls/CKxMenu.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>

EditMenu EditMenu::create(QWidget *parent)
{
    // Labels are translated once, when the menu is made; nothing here updates them after a
    // language change.
    const auto text = [](const char *key) {
        return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
    };
    EditMenu edit;
    edit.menu = new CKxMenu(parent);
    edit.menu->setBgImage(
        KxClient::skinPath(QStringLiteral(":/Menu"), QStringLiteral("/menu/menu2.png")));
    edit.cut = edit.menu->addAction(text("IDS_CHAT_EDIT_MENU_CUT"));
    edit.copy = edit.menu->addAction(text("IDS_CHAT_EDIT_MENU_COPY"));
    edit.paste = edit.menu->addAction(text("IDS_CHAT_EDIT_MENU_PASTE"));
    edit.menu->addSeparator(edit.paste);
    edit.selectAll = edit.menu->addAction(text("IDS_CHAT_EDIT_MENU_SELECTALL"));
    // Copies of the struct share the same menu and actions, because it holds plain pointers and
    // deletes nothing.
    return edit;
}

void EditMenu::showAtCursor() const
{
    menu->move(QCursor::pos());
    menu->show();
}

bool EditMenu::clipboardHasText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}
