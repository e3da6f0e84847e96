/*
 * Holds what the markup elements share: the common attributes, the links between parent and child
 * elements, and the release of a whole tree. A subclass puts its control in m_skinObject and sets
 * m_ownsControl, and the methods here reach that control through ctrl and skinObject, doing
 * nothing when it is null. SetParent links an element into its parent's child list, and Release
 * undoes that link, then releases the children before the element itself. The ids come from one
 * counter shared by the whole program.
 */
#include "updater/skin/CCmlObject.h"

#include "updater/skin/CxSkinCtrl.h"
#include "updater/skin/IHandler.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinStrings.h"
#include "updater/skin/SkinValues.h"

#include <algorithm>
#include <map>

namespace {

// Plain global: markup is only ever loaded on the UI thread.
int g_controlIdCounter = 10000;

// Looks up a cursor by its markup name and tells through system whether the id is one of the
// platform's own. A name not in the table gives the arrow.
UINT cursorIdOf(const QString &name, bool *system)
{
    static const std::map<QString, UINT> cursors {
        { QStringLiteral("Arrow"), IDC_ARROW },
        { QStringLiteral("Hand"), IDC_HAND },
        { QStringLiteral("Ibeam"), IDC_IBEAM },
        { QStringLiteral("Cross"), IDC_CROSS },
        { QStringLiteral("No"), IDC_NO },
        { QStringLiteral("SizeAll"), IDC_SIZEALL },
        { QStringLiteral("SizeNESW"), IDC_SIZENESW },
        { QStringLiteral("SizeNS"), IDC_SIZENS },
        { QStringLiteral("SizeNWSE"), IDC_SIZENWSE },
        { QStringLiteral("SizeWE"), IDC_SIZEWE },
        { QStringLiteral("UpArrow"), IDC_UPARROW },
        { QStringLiteral("WaitCursor"), IDC_WAIT },
    };
    *system = true;
    if (name == QLatin1String("None")) {
        // The program ships no cursor of its own: the pointer disappears over the control.
        *system = false;
        return 301;
    }
    const auto found = cursors.find(name);
    return found == cursors.end() ? UINT(IDC_ARROW) : found->second;
}

double clamped(double value, double low, double high)
{
    return std::min(std::max(value, low), high);
}

// Anything below 0.1, zero and negative numbers included, means no scaling rather than the
// smallest scale: 0.05 gives 1, 0.5 stays 0.5, and 25 gives 10.
double scaleOf(const QString &value)
{
    const double scale = WideToDouble(value);
    if (scale < 0.1)
        return 1.0;
    return scale > 10 ? 10 : scale;
}

double skewOf(const QString &value)
{
    int degrees = WideToInt(value);
    if (degrees < -45 || degrees > 45)
        degrees = 45;
    // The control takes skew as a fraction of 45 degrees: 30 gives about 0.67 and -45 gives -1.
    return degrees / 45.0;
}

// Bold, italic and underline share one number, so it is read, changed in one bit and written back.
// With style 3, clearing bit 1 leaves 2, and italic survives.
void setStyleBit(CxSkinCtrl *ctrl, int bit, bool on)
{
    const int style = ctrl->GetFontStyle();
    ctrl->SetFontStyle(on ? (style | bit) : (style & ~bit));
}

bool isTrue(const QString &value)
{
    return value == QLatin1String("True");
}

} // namespace

// Counts up from 10000, so the first id is 10001. The limit is tested before the increment, which
// makes 60001 the highest id handed out; the call after it starts again at 30001. Ids from 10001
// to 30000 are therefore not repeated by the wrap.
int CCmlObject::NextControlId()
{
    if (g_controlIdCounter > 60000)
        g_controlIdCounter = 30000;
    return ++g_controlIdCounter;
}

// Sets the last id used, not the next one: after 20000, NextControlId returns 20001.
void CCmlObject::SetControlIdCounter(int value)
{
    g_controlIdCounter = value;
}

CCmlObject::~CCmlObject()
{
    // A control that was never created never joined a tree: nothing else would delete it.
    CxSkinCtrl *control = ctrl();
    // A control that has been created is left alone here. IsCreated is the dividing line, so an
    // element may be released while its control lives on.
    if (m_ownsControl && control && !control->IsCreated())
        delete control;
}

CxSkinObject *CCmlObject::skinObject() const
{
    return m_skinObject ? m_skinObject->AsSkinObject() : nullptr;
}

CxSkinCtrl *CCmlObject::ctrl() const
{
    return m_skinObject ? m_skinObject->AsSkinCtrl() : nullptr;
}

// Returns 1 when the name belongs to the common set and 0 otherwise. Subclasses rely on that 0 to
// try their own names next, so a name added here hides the same name in every subclass that asks
// this method first. A missing control or an empty value also gives 0.
int CCmlObject::SetAttribute(const QString &name, const QString &value)
{
    CxSkinCtrl *control = ctrl();
    if (!control || value.isEmpty())
        return 0;
    if (name == QLatin1String("Name")) {
        control->SetName(value);
    } else if (name == QLatin1String("Left")) {
        control->SetLeft(WideToInt(value));
    } else if (name == QLatin1String("Top")) {
        control->SetTop(WideToInt(value));
    } else if (name == QLatin1String("Width")) {
        const int width = WideToInt(value);
        // A negative size is ignored, yet the attribute still counts as taken. m_width is updated
        // together with the control, so the two agree.
        if (width >= 0) {
            control->SetWidth(width);
            m_width = width;
        }
    } else if (name == QLatin1String("Height")) {
        const int height = WideToInt(value);
        if (height >= 0) {
            control->SetHeight(height);
            m_height = height;
        }
    } else if (name == QLatin1String("Text")) {
        const QString text = TranslateText(value);
        control->SetText(text);
        // Text that comes back unchanged had no translation, so the control is told not to treat
        // it as translatable.
        if (text == value)
            control->SetTranslatable(false);
    } else if (name == QLatin1String("Cursor")) {
        bool system = true;
        const UINT id = cursorIdOf(value, &system);
        control->SetCursor(id, system);
    } else if (name == QLatin1String("Foreground")) {
        control->SetForeground(ParseColor(value));
    } else if (name == QLatin1String("Foreground.Disabled")) {
        control->SetForegroundDisabled(ParseColor(value));
    } else if (name == QLatin1String("FontFamily")) {
        control->SetFontFamily(value);
    } else if (name == QLatin1String("FontSize")) {
        control->SetFontSize(clamped(WideToDouble(value), 1, 100));
    } else if (name == QLatin1String("FontWeight")) {
        setStyleBit(control, 1, value == QLatin1String("Bold"));
    } else if (name == QLatin1String("FontItalic")) {
        setStyleBit(control, 2, isTrue(value));
    } else if (name == QLatin1String("FontUnderline")) {
        setStyleBit(control, 4, isTrue(value));
    } else if (name == QLatin1String("FontUnit")) {
        if (value == QLatin1String("pixel"))
            control->SetFontUnit(2);
        else if (value == QLatin1String("point"))
            control->SetFontUnit(3);
    } else if (name == QLatin1String("Text.HorizontalAlignment")) {
        // Only the two outer positions are set; any other word, such as "Center", keeps the
        // alignment the control has.
        if (value == QLatin1String("Left"))
            control->SetTextHAlign(0);
        else if (value == QLatin1String("Right"))
            control->SetTextHAlign(2);
    } else if (name == QLatin1String("Text.VerticalAlignment")) {
        if (value == QLatin1String("Top"))
            control->SetTextVAlign(0);
        else if (value == QLatin1String("Bottom"))
            control->SetTextVAlign(2);
    } else if (name == QLatin1String("Tooltip") || name == QLatin1String("ToolTip")) {
        control->SetToolTip(TranslateText(value));
    } else if (name == QLatin1String("Tag")) {
        control->SetTag(TranslateText(value));
    } else if (name == QLatin1String("Visibility")) {
        control->SetVisible(value != QLatin1String("Hidden"), false);
    } else if (name == QLatin1String("Opacity")) {
        // Opacity turns into transparency in percent, so 1 gives 0 and 0.5 gives 50.
        const double opacity = clamped(WideToDouble(value), 0, 1);
        control->SetTransparency(int(100 - 100 * opacity));
    } else if (name == QLatin1String("TransformOrigin")) {
        const std::vector<QString> pieces = Tokenize(value, QStringLiteral(","));
        // Both coordinates are needed: "0.5,0.5" sets the centre, while a single number changes
        // nothing and is still taken.
        if (pieces.size() == 2)
            control->SetTransformOrigin(
                clamped(WideToDouble(pieces[0]), 0, 1), clamped(WideToDouble(pieces[1]), 0, 1));
    } else if (name == QLatin1String("RotateAngle")) {
        control->SetRotateAngle(clamped(WideToDouble(value), 0, 360), false);
    } else if (name == QLatin1String("ScaleX")) {
        control->SetScaleX(scaleOf(value));
    } else if (name == QLatin1String("ScaleY")) {
        control->SetScaleY(scaleOf(value));
    } else if (name == QLatin1String("SkewAngleX")) {
        // SetSkew takes both axes at once, so the other one is read back to keep what an earlier
        // attribute set.
        control->SetSkew(skewOf(value), control->GetSkewY());
    } else if (name == QLatin1String("SkewAngleY")) {
        control->SetSkew(control->GetSkewX(), skewOf(value));
    } else if (name == QLatin1String("Background")) {
        if (value == QLatin1String("Transparent"))
            control->ClearBackground();
        else
            control->SetBackground(ParseColor(value));
    } else if (name == QLatin1String("Freeze")) {
        // This can only switch freezing on; any value other than "True" leaves the control as it
        // is.
        if (isTrue(value))
            control->SetFreeze(true);
    } else {
        return 0;
    }
    return 1;
}

// Returns 0 whether or not there was a control to create, so the result says nothing about success
// here.
int CCmlObject::Create()
{
    if (CxSkinObject *object = skinObject())
        object->CreateObject();
    return 0;
}

// Finishes an element once its file is loaded. Without a handler nothing happens; a dialog is
// created first, so that UpdateUI finds it in place.
void CCmlObject::OnLoaded()
{
    CxSkinObject *object = skinObject();
    if (!object || !object->GetHandler())
        return;
    if (object->GetTypeName() == QLatin1String("Dialog"))
        object->CreateObject();
    object->GetHandler()->UpdateUI();
}

QString CCmlObject::GetTypeName()
{
    CxSkinObject *object = skinObject();
    return object ? object->GetTypeName() : QString();
}

void CCmlObject::SetId(int id)
{
    if (CxSkinObject *object = skinObject())
        object->SetId(id);
}

// Links this element and its control to the parent. An element without a control is not linked at
// all: it keeps no parent and does not enter the child list, so the parent's Release will not
// reach it. The child list holds plain pointers, which Release depends on being removed in time.
void CCmlObject::SetParent(ICmlObject *parent)
{
    CxSkinObject *object = skinObject();
    if (!object)
        return;
    m_parent = parent;
    if (!parent)
        return;
    if (auto *base = dynamic_cast<CCmlObject *>(parent))
        base->m_children.push_back(this);
    IxSkinObject *above = parent->GetSkinObject();
    object->SetParentObject(above ? above->AsSkinObject() : nullptr);
}

// A child that is not in the list is no error; the list stays as it is.
void CCmlObject::removeChild(ICmlObject *child)
{
    const auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found != m_children.end())
        m_children.erase(found);
}

// Frees this element and everything below it. It leaves the parent's list first, so that the
// parent does not release it a second time.
void CCmlObject::Release()
{
    if (auto *base = dynamic_cast<CCmlObject *>(m_parent))
        base->removeChild(this);
    m_parent = nullptr;
    // Children go from last to first, and each is taken off the list before its release, so the
    // loop ends even if a release comes back to this object.
    while (!m_children.empty()) {
        ICmlObject *child = m_children.back();
        m_children.pop_back();
        // The child must not look for itself in a list it has left already.
        if (auto *base = dynamic_cast<CCmlObject *>(child))
            base->m_parent = nullptr;
        child->Release();
    }
    // Has to stay the last step, since no member may be touched afterwards. It also means that
    // elements must be made with new.
    delete this;
}
