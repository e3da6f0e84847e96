#pragma once

#include "controls/CKXToolbar.h"

#include <QColor>
#include <QPointer>
#include <QTextCharFormat>

class CKXGeneralCombobox;
class CKXGeneralFontComboBox;
class CKxPushButtonEx;
class CUserSettings;
class IKXTextToolbar;

// The one text format toolbar of the client: font family and size boxes and bold, italic and
// underline buttons. Each change goes to the input it serves, if any, and to the signed-in
// user's settings ("chat_font"), so a toolbar built later starts from it; GetCharFormat is the
// format of outgoing text. Created on first use, deleted by Release. GUI thread.
class CKXTextToolbar : public CKXToolbar
{
    Q_OBJECT
public:
    static CKXTextToolbar *GetInstance();
    // Deletes the toolbar, if any (sign-out and exit).
    static void Release();

    // The input that receives the changes, which must be a QObject: a target that is destroyed
    // is never called. Null serves none.
    void SetTarget(IKXTextToolbar *target);
    IKXTextToolbar *target() const;
    // The boxes' family and point size, the buttons' styles and the text colour; never struck
    // out.
    QTextCharFormat GetCharFormat() const;
    // Re-applies the content frame's style with the current skin colour.
    void UpdateSkin();
    // The shown mark: the opener keeps its record of the toolbar's visibility in it.
    bool IsShown() const { return m_bShown; }
    void SetShown(bool shown) { m_bShown = shown; }

    CKXGeneralFontComboBox *fontBox() const { return m_pFontBox; }
    CKXGeneralCombobox *sizeBox() const { return m_pSizeBox; }
    CKxPushButtonEx *boldButton() const { return m_pBoldButton; }
    CKxPushButtonEx *italicButton() const { return m_pItalicButton; }
    CKxPushButtonEx *underlineButton() const { return m_pUnderlineButton; }

public slots:
    void OnTextFamily(const QString &strFamlily);
    void OnTextSize(const QString &strSize);
    void OnTextBold();
    void OnTextItalic();
    void OnTextUnderline();

private:
    CKXTextToolbar();
    ~CKXTextToolbar() override;

    // One of the style buttons, checked by its setting.
    CKxPushButtonEx *addStyleButton(const QString &picture, const QString &shortcut,
        QString (CUserSettings::*getter)() const, void (CUserSettings::*setter)(const QString &));
    // Stores a value when the toolbar has the user's settings.
    template <class Setter> void store(Setter setter, const QString &value);

    static CKXTextToolbar *m_pInstance;

    IKXTextToolbar *m_pTarget = nullptr;
    QPointer<QObject> m_targetObject;
    CKXGeneralFontComboBox *m_pFontBox = nullptr;
    CKXGeneralCombobox *m_pSizeBox = nullptr;
    CKxPushButtonEx *m_pBoldButton = nullptr;
    CKxPushButtonEx *m_pItalicButton = nullptr;
    CKxPushButtonEx *m_pUnderlineButton = nullptr;
    QColor m_color;
    CUserSettings *m_pSettings = nullptr;
    bool m_bShown = false;
};
