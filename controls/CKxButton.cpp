/*
 * Builds a button's style sheet from text fragments kept per state, and animates a target object
 * passed in. The setters only store text, each call replacing what its slot held. Nothing reaches
 * a widget until SetStyleToControl joins the fragments into m_strStyleSheet and applyStyleTo sets
 * the result, so a change made later needs another apply. The animation methods leave the sheet
 * alone and work on the target's properties.
 */
#include "controls/CKxButton.h"

#include "controls/CKxControls.h"
#include "controls/KxAnimation.h"

#include <QPropertyAnimation>
#include <QVariant>
#include <QWidget>

namespace {

QString defaultBackground()
{
    return QStringLiteral("background-color: rgba(0,0,0,0); ");
}

} // namespace

CKxButton::CKxButton(const QString &selector)
    : m_strSelector(selector)
{
    // A transparent background keeps each state's slot filled, which matters because
    // SetStyleToControl skips a state that has no background at all.
    for (QString &background : m_strBG)
        background = defaultBackground();
}

CKxButton::CKxButton(const CKxButton &other)
{
    *this = other;
}

// Copies the style only. The destructor deletes the animations, so sharing their pointers would
// delete them twice.
CKxButton &CKxButton::operator=(const CKxButton &other)
{
    if (this == &other)
        return *this;
    for (int i = 0; i < kStateCount; ++i) {
        m_strImage[i] = other.m_strImage[i];
        m_strBGImage[i] = other.m_strBGImage[i];
        m_strBG[i] = other.m_strBG[i];
        m_strBorder[i] = other.m_strBorder[i];
        m_strText[i] = other.m_strText[i];
    }
    m_strAlign = other.m_strAlign;
    m_strPadding = other.m_strPadding;
    m_strAttach = other.m_strAttach;
    m_strSelector = other.m_strSelector;
    m_strStyleSheet = other.m_strStyleSheet;
    return *this;
}

CKxButton::~CKxButton()
{
    delete m_pOpacityAnimation;
    delete m_pGeometryAnimation;
    delete m_pPosAnimation;
}

bool CKxButton::setFragment(
    QString (&fragments)[kStateCount], VL_BTN_STATE state, const QString &text)
{
    // The state indexes a fixed array, so one outside it is refused and changes nothing; the
    // setters pass this result on.
    if (state < 0 || state >= kStateCount)
        return false;
    fragments[state] = text;
    return true;
}

bool CKxButton::SetButtonImage(VL_BTN_STATE state, const QString &image)
{
    return setFragment(m_strImage, state, QStringLiteral("image:url(%1); ").arg(image));
}

bool CKxButton::SetButtonBGImage(VL_BTN_STATE state, const QString &image, int width)
{
    // Both values go into one arg() call, which replaces them in a single pass. A path that itself
    // contains %2 is therefore kept as it is. SetButtonBGBorderImage writes the same slot, so the
    // later of the two calls wins.
    return setFragment(m_strBGImage, state,
        QStringLiteral("border-image:url(%1); border-width:%2px; ")
            .arg(image, QString::number(width)));
}

bool CKxButton::SetButtonBGBorderImage(VL_BTN_STATE state, const QString &image, QRect widths)
{
    return setFragment(m_strBGImage, state,
        QStringLiteral("border-image:url(%1); "
                       "border-left-width:%2px;border-top-width:%3px;border-right-width:%4px;"
                       "border-bottom-width:%5px; ")
            .arg(image, QString::number(widths.left()), QString::number(widths.top()),
                QString::number(widths.right()), QString::number(widths.bottom())));
}

bool CKxButton::SetButtonBGColor(VL_BTN_STATE state, const QString &color, int radius)
{
    QString fragment = QStringLiteral("background-color:%1;").arg(color);
    if (radius > 0)
        fragment += QStringLiteral("border-radius:%1px;").arg(QString::number(radius));
    return setFragment(m_strBG, state, fragment);
}

// The rectangle merely carries four radii: x is top left, y top right, width bottom right and
// height bottom left. QRect(4, 4, 0, 0) rounds the two top corners by 4 pixels and leaves the
// bottom ones square.
bool CKxButton::SetButtonBGColorEx(VL_BTN_STATE state, const QString &color, QRect radii)
{
    return setFragment(m_strBG, state,
        QStringLiteral("background-color:%1;").arg(color)
            + QStringLiteral("border-top-left-radius:%1px;border-top-right-radius:%2px;"
                             "border-bottom-right-radius:%3px;border-bottom-left-radius:%4px;")
                  .arg(QString::number(radii.x()), QString::number(radii.y()),
                      QString::number(radii.width()), QString::number(radii.height())));
}

bool CKxButton::SetButtonBGStyleSheet(VL_BTN_STATE state, const QString &sheet)
{
    return setFragment(m_strBG, state, sheet);
}

bool CKxButton::SetButtonBorderColor(VL_BTN_STATE state, const QString &color, int width)
{
    return setFragment(m_strBorder, state,
        QStringLiteral("border-style:solid;border-width:%1px;border-color:%2;")
            .arg(QString::number(width), color));
}

bool CKxButton::SetTextColorAndSize(VL_BTN_STATE state, const QString &color, int size, bool bold)
{
    // The font name is read now and stored as text, so a different name later takes effect only
    // when this is called again.
    QString fragment = QStringLiteral("color:%1;  font-size:%2px; font-family:%3;")
                           .arg(color, QString::number(size), CKxControls::getFontName());
    if (bold)
        fragment += QStringLiteral("font-weight: bold;");
    return setFragment(m_strText, state, fragment);
}

void CKxButton::SetTextAlign(VL_BTN_TEXT_ALIGN align)
{
    switch (align) {
    case VL_BTN_TEXT_LEFT:
        m_strAlign = QStringLiteral("text-align:left; ");
        break;
    case VL_BTN_TEXT_RIGHT:
        m_strAlign = QStringLiteral("text-align:right; ");
        break;
    case VL_BTN_TEXT_CENTER:
        m_strAlign = QStringLiteral("text-align:center; ");
        break;
    }
}

void CKxButton::SetIconPadding(int padding)
{
    m_strPadding = QStringLiteral("padding:%1px; ").arg(QString::number(padding));
}

// Unlike the numeric overload, this stores the text unchanged. It must be a whole declaration such
// as "padding:2px 4px;", because it is put between the braces as it stands.
void CKxButton::SetIconPadding(const QString &padding)
{
    m_strPadding = padding;
}

bool CKxButton::SetAttatchSheet(const QString &sheet)
{
    m_strAttach = sheet;
    return true;
}

void CKxButton::SetStyleToControl()
{
    m_strStyleSheet.clear();
    for (int state = 0; state < kStateCount; ++state) {
        // A state without a background gets no rule, so its image, border and text are dropped
        // too. This happens when SetButtonBGStyleSheet was given an empty sheet and no background
        // image is set.
        if (m_strBGImage[state].isEmpty() && m_strBG[state].isEmpty())
            continue;
        // The order matters, since within a rule the later declaration of a property wins. A
        // background image of width 4 with a border colour of width 1 ends up with border-width
        // 1px, and the attached sheet can override everything before it.
        const QString body = m_strBGImage[state] + m_strImage[state] + m_strBG[state]
            + m_strBorder[state] + m_strText[state] + m_strAttach;
        if (!body.isEmpty())
            m_strStyleSheet += m_strSelector + CKxControls::stateSuffix(state) + QLatin1Char('{')
                + body + QLatin1Char('}');
    }
    // Padding and alignment get rules of their own without a state suffix, so they do not depend
    // on the state.
    if (!m_strPadding.isEmpty())
        m_strStyleSheet += m_strSelector + QLatin1Char('{') + m_strPadding + QLatin1Char('}');
    if (!m_strAlign.isEmpty())
        m_strStyleSheet += m_strSelector + QLatin1Char('{') + m_strAlign + QLatin1Char('}');
}

void CKxButton::applyStyleTo(QWidget *button)
{
    // The qualified call runs this class's builder even if a derived class overrides it, so an
    // override may call applyStyleTo without recursing.
    CKxButton::SetStyleToControl();
    button->setStyleSheet(m_strStyleSheet);
}

void CKxButton::setAlpha(QWidget *button, const QVariant &alpha, bool repaintNow)
{
    button->setProperty("vlButtonAlpha", alpha);
    // repaint() draws at once; otherwise the new alpha shows with the next paint.
    if (repaintNow)
        button->repaint();
}

void CKxButton::FadeInOutAnimate(
    QObject *target, float from, float to, int milliseconds, QAnimationGroup *group)
{
    KxControls::runAnimation(m_pOpacityAnimation, target, "vlButtonAlpha", from, to, milliseconds,
        group, [target](QPropertyAnimation *animation) {
            // The target is known only as a QObject, so the slot is looked up by name at run time.
            // A target without an AnimationValueChange(QVariant) slot still compiles, but the
            // connection fails.
            QObject::connect(animation, SIGNAL(valueChanged(QVariant)), target,
                SLOT(AnimationValueChange(QVariant)));
        });
}

void CKxButton::ResizeAnimate(
    QObject *target, QRect from, QRect to, int milliseconds, QAnimationGroup *group)
{
    KxControls::runAnimation(
        m_pGeometryAnimation, target, "geometry", from, to, milliseconds, group);
}

void CKxButton::MoveAnimate(
    QObject *target, QPointF from, QPointF to, int milliseconds, QAnimationGroup *group)
{
    KxControls::runAnimation(m_pPosAnimation, target, "pos", from, to, milliseconds, group);
}
