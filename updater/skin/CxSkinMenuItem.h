/*
 * Declares a menu row that is set up through IxSkinMenuItem and carries its id through
 * CxSkinObject. The setters for text, sizes and colours only store values, which the next
 * measuring or drawing reads, so a change isn't visible until the menu paints the row again. The
 * per-look setters take an index into m_states. Pictures, submenu and owner are plain pointers
 * that the row doesn't delete, so they must outlive its use of them.
 */
#pragma once

#include "updater/skin/CxSkinObject.h"
#include "updater/skin/IxSkinMenu.h"

#include <memory>

class CDrawFont;
class CDrawGraphics;
class CDrawImage;

// One row of a CxSkinMenu: not a layer; the menu places it (SetRect) and draws it. It keeps the
// text, the flags, two looks (normal and mouse over) with their fonts, colours and pictures, the
// check mark, submenu arrow and separator pictures, and the hover effect (image, frame, glow).
class CxSkinMenuItem : public CxSkinObject, public IxSkinMenuItem
{
public:
    CxSkinMenuItem();
    ~CxSkinMenuItem() override;

    // IxSkinMenuItem.
    void SetFlags(unsigned flags) override { m_flags = flags; }
    void SetName(const QString &name) override { m_name = name; }
    void SetContent(const QString &text) override { m_content = text; }
    void SetHeight(int pixels) override { m_height = pixels; }
    void SetTitleWidth(int pixels) override { m_titleWidth = pixels; }
    void SetSkipTitleDrawing(bool skip) override { m_skipTitle = skip ? 1 : 0; }
    // Affects painting only: MeasureWidth still counts the text when drawing is off.
    void SetDrawTextContent(bool draw) override { m_drawText = draw ? 1 : 0; }
    // 0 draws no effect, 1 an image, 2 a frame in the mouse-over background colour, 3 a glow.
    void SetEffect(int kind) override { m_effect = kind; }
    void SetBackgroundColor(int state, Draw::Argb colour) override;
    void SetTextColor(int state, Draw::Argb colour) override;
    void SetFontName(int state, const QString &family) override;
    void SetFontWeight(int state, int style) override;
    void SetFontHeight(int state, int points) override;
    void SetContentImage(int state, const QString &path) override;
    void SetBackgroundImage(int state, const QString &path) override;
    void SetIconImage(const QString &path) override;
    void SetCheckImage(const QString &path) override;
    void SetSubMenuImage(const QString &path) override;
    void SetSeparatorImage(const QString &path) override;
    void SetSubMenu(CxSkinMenu *menu) override;
    int MeasureWidth(CDrawDC *dc) override;
    void Draw(CDrawDC *dc, bool hovered) override;
    void SetRect(int x, int y, int width, int height) override;
    int GetHeight() override;
    SkinRect GetRect() override;
    QString GetText() override;
    int GetId() override;
    QString GetName() override { return m_name; }
    CxSkinMenu *GetSubMenu() override { return m_subMenu; }
    bool HitTest(int x, int y) override;
    bool HitTestHover(int x, int y) override;
    bool IsTextTruncated() override { return m_truncated != 0; }
    void DrawEffect(CDrawDC *dc) override;
    void SetLightColor(Draw::Argb colour) override { m_lightColor = colour; }

    // The skin object's part.
    int CreateObject() override { return 1; }
    QString GetTypeName() override { return QStringLiteral("SkinMenuItem"); }
    void SetId(int id) override { m_id = id; }
    void SetParentObject(CxSkinObject *) override { }
    // The owner is set here, not through SetParentObject, which ignores its argument. SetSubMenu
    // reads it, so it comes first.
    void SetOwnerMenu(CxSkinObject *owner) { m_owner = owner; }
    CxSkinObject *GetOwnerMenu() const { return m_owner; }

    unsigned GetFlags() const { return m_flags; }
    bool IsSeparator() const { return m_flags & 0x800; }
    // Either of the two low bits disables the row: flags of 1, 2 or 3 all count, and 9 is disabled
    // and checked.
    bool IsDisabled() const { return m_flags & 3; }
    bool IsChecked() const { return m_flags & 8; }
    bool IsHovered() const { return m_hovered != 0; }
    int GetEffect() const { return m_effect; }
    int GetTitleWidth() const { return m_titleWidth; }

private:
    struct State
    {
        QString fontFamily;
        int fontStyle = 0;
        int fontSize = 9;
        Draw::Argb textColor = 0xFF000000;
        Draw::Argb backColor = 0xFF000000;
        // Null means not built yet or dropped by a font setter; makeFonts has to run before it is
        // used.
        std::unique_ptr<CDrawFont> font;
        CDrawImage *content = nullptr;
        CDrawImage *background = nullptr;
    };
    State *state(int index);
    void makeFonts();
    static void load(CDrawImage *&slot, const QString &path, const char *what);

    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    // The height given by SetRect, used for painting and hit tests; m_height is the one the row
    // asks for through GetHeight.
    int m_rowHeight = 0;
    int m_hovered = 0;
    // Result of the last text painting, so it says nothing useful before the first Draw.
    int m_truncated = 0;
    int m_effect = 0;
    int m_id = 0;
    QString m_name;
    unsigned m_flags = 0;
    QString m_content;
    int m_height = 24;
    // Width of the left column that holds the check mark; picture and text start after it.
    int m_titleWidth = 24;
    int m_skipTitle = 0;
    int m_drawText = 1;
    State m_states[3];
    CDrawImage *m_separator = nullptr;
    CDrawImage *m_effectImage = nullptr;
    CDrawImage *m_icon = nullptr;
    CDrawImage *m_check = nullptr;
    CDrawImage *m_subMenuArrow = nullptr;
    CxSkinMenu *m_subMenu = nullptr;
    CxSkinObject *m_owner = nullptr;
    Draw::Argb m_lightColor = 0x3C288CF0;
};
