/*
 * Looks up the words of the expression windows, shows their notices and questions, and builds
 * their buttons. The functions share no state of their own: each call reads the translators, the
 * message box, the skin colour or the UI factor afresh. A button therefore keeps the colours and
 * scale in force when it was made.
 */
#include "input/ExpressionPrompts.h"

#include "controls/CKxPushButton.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "input/InputLog.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"

QString kxexpressions::text(const char *key)
{
    // The core's translator is asked only if it already exists, so a lookup never creates it. A
    // missing translator and an empty translation both lead to the client's localizer.
    const QString id = QLatin1String(key);
    CIMModels *models = CIMModels::instanceIfCreated();
    const QString translated = models ? models->getResString(id) : QString();
    return translated.isEmpty() ? Localizer::GetInstance()->Translate(id) : translated;
}

void kxexpressions::showNotice(QWidget *parent, const QString &text)
{
    qCInfo(lcKxInput).noquote() << "expressions: notice:" << text;
    KxPlatform::messageBox()->show(
        parent, text, QString(), IMessageBox::Ok | IMessageBox::IconInformation);
}

bool kxexpressions::askYesNo(QWidget *parent, const QString &text)
{
    // Any answer other than Yes counts as a refusal, so callers need only one test.
    return KxPlatform::messageBox()->show(
               parent, text, QString(), IMessageBox::YesNo | IMessageBox::IconQuestion)
        == IMessageBox::IdYes;
}

CKxPushButton *kxexpressions::makeButton(QWidget *parent, int type, const QString &text)
{
    const double factor = KxClient::uiFactor();
    const QString skin = CSkinStyle::getSkinColor();
    const QString sheet
        = QStringLiteral("background-color:%1; border:%2; border-radius:%3px; padding:0px;");
    // Sizes are cut to whole pixels: at a factor of 1.5 the corner is 6 and the width 69 * 1.5 =
    // 103.5 becomes 103.
    const QString radius = QString::number(int(4 * factor));
    const QString frame
        = type == 0 ? QStringLiteral("none") : QStringLiteral("1px solid rgb(167, 179, 195)");
    const QString normal = type == 0 ? skin : QStringLiteral("#FFFFFF");
    const QString hover
        = type == 0 ? CSkinStyle::lightenColorString(skin) : QStringLiteral("#F0F3F6");
    const QString pressed
        = type == 0 ? CSkinStyle::darkenColorString(skin) : QStringLiteral("#E1E6EB");
    const QString textColor = type == 0 ? QStringLiteral("#FFFFFF") : QStringLiteral("#333333");
    const int fontSize = int(12 * factor);
    auto *button = new CKxPushButton(parent);
    // Inside a dialog a push button is auto-default and would answer the Enter key; this one must
    // be clicked.
    button->setAutoDefault(false);
    button->setText(text);
    button->SetButtonBGStyleSheet(VL_BTN_NORMAL, sheet.arg(normal, frame, radius));
    button->SetButtonBGStyleSheet(VL_BTN_HOVER, sheet.arg(hover, frame, radius));
    button->SetButtonBGStyleSheet(VL_BTN_PRESSED, sheet.arg(pressed, frame, radius));
    button->SetButtonBGStyleSheet(
        VL_BTN_DISABLED, sheet.arg(QStringLiteral("#C8CDD3"), frame, radius));
    // Walks the states by number, so it relies on normal to disabled being consecutive values.
    for (int state = VL_BTN_NORMAL; state <= VL_BTN_DISABLED; ++state)
        button->SetTextColorAndSize(VL_BTN_STATE(state), textColor, fontSize, false);
    button->SetStyleToControl();
    button->setFixedSize(int(69 * factor), int(24 * factor));
    return button;
}
