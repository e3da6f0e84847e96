/*
 * Derives the client's look from one skin colour: blended tints, hover masks, the font and the
 * application-wide style sheet. The colour is the signed-in user's setting, or the default without
 * a login. Constructing the object registers the font substitutes and applies the sheet. The sheet
 * holds the colours as finished text, so after a change of skin applyStyleSheet must run again.
 */
#include "foundation/CSkinStyle.h"

#include "foundation/ClientGlobals.h"
#include "models/hub/CIMModels.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUserSettings.h"
#include "store/messages/CKXXMLParser.h"
#include "store/CUserAccount.h"

#include <QApplication>
#include <QFont>
#include <QTextCodec>

#include <algorithm>

namespace {

// The Chinese family names as the system stores them, in the GBK code page.
const char kYaHeiGbk[] = "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA"; // Microsoft YaHei
const char kSimSunGbk[] = "\xCB\xCE\xCC\xE5"; // SimSun

// Gives an empty string when Qt has no GBK codec.
QString fromGbk(const char *bytes)
{
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    return gbk ? gbk->toUnicode(bytes) : QString();
}

int clampChannel(int value)
{
    return std::clamp(value, 0, 255);
}

// Weighted brightness from 0 to 255, with green counting 6, red 3 and blue 1 tenths: pure green
// gives 153, pure blue 25.
int luminance(const QColor &c)
{
    return (6 * c.green() + 3 * c.red() + c.blue()) / 10;
}

} // namespace

CSkinStyle::CSkinStyle()
{
    installFontSubstitutes();
    applyStyleSheet();
}

QString CSkinStyle::getSkinColor()
{
    CIMModels *models = CIMModels::GetInstance();
    CUserAccount *account = models->getUserAccount();
    // The account may be missing, and one that is not logged in does not count.
    if (account && account->getLogin())
        return account->getUserSettings()->getSkinColor();
    return defaultSkinColor();
}

// The colour strings of the settings are those of the message store.
QColor CSkinStyle::parseColor(const QString &text)
{
    return CKXXMLParser::CKXXMLParseColorString(text);
}

QString CSkinStyle::toColorString(const QColor &color)
{
    return CKXXMLParser::CKXXMLGenerateColorString(color);
}

// Alpha is written as 0 to 255, like the colour channels, so an opaque colour ends in 255.
QString CSkinStyle::toRgbaString(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Lays top over base by top's alpha; the base's alpha is ignored and the result is opaque.
// Division truncates: base 100 under 255 at alpha 240 gives (100 * 15 + 255 * 240) / 255 = 245.
QColor CSkinStyle::blendColors(const QColor &base, const QColor &top)
{
    const int a = top.alpha();
    const auto mix = [a](int b, int t) { return (b * (255 - a) + t * a) / 255; };
    return QColor(mix(base.red(), top.red()), mix(base.green(), top.green()),
        mix(base.blue(), top.blue()), 255);
}

// A positive amount darkens and a negative one lightens. Channels stop at 0 and 255 instead of
// leaving the range, and the source's alpha is replaced by 255.
QColor CSkinStyle::shiftColor(const QColor &color, int amount)
{
    return QColor(clampChannel(color.red() - amount), clampChannel(color.green() - amount),
        clampChannel(color.blue() - amount), 255);
}

QString CSkinStyle::darkenColorString(const QString &text)
{
    // A channel of 100 becomes 80; one of 10 stops at 0.
    return toColorString(shiftColor(parseColor(text), 20));
}

QString CSkinStyle::lightenColorString(const QString &text)
{
    return toColorString(shiftColor(parseColor(text), -20));
}

bool CSkinStyle::isDarkColor(const QString &text)
{
    // The same limit as in getHoverMaskString, where above 167 means light; change both together.
    return luminance(parseColor(text)) < 168;
}

QColor CSkinStyle::getLightSkinColor()
{
    // White at alpha 240 leaves only a trace of the skin: every channel ends between 240 and 255.
    return blendColors(getSkinQColor(), QColor(255, 255, 255, 240));
}

void CSkinStyle::getItemColors(QColor &lighter, QColor &darker) const
{
    const QColor skin = getSkinQColor();
    // The higher alpha hides more of the skin: over black, red becomes 232 here and 205 in the
    // darker colour.
    lighter = blendColors(skin, QColor(255, 247, 244, 232));
    darker = blendColors(skin, QColor(255, 237, 230, 205));
}

void CSkinStyle::getItemColorStrings(QString &lighter, QString &darker) const
{
    QColor light, dark;
    getItemColors(light, dark);
    lighter = toRgbaString(light);
    darker = toRgbaString(dark);
}

QString CSkinStyle::getHoverMaskString() const
{
    // A light skin gets a grey mask and a dark one a white mask, so that the hover shows on both.
    return luminance(getSkinQColor()) > 167 ? QStringLiteral("rgba(128,128,128,66)")
                                            : QStringLiteral("rgba(255,255,255,66)");
}

QString CSkinStyle::getFontName()
{
    // Every supported system is Windows 7 or later in the client's terms: YaHei, never SimSun.
    // Decoded once: finding the codec by its name costs more than the rest of a list row's look.
    static const QString yaHei = fromGbk(kYaHeiGbk);
    QString name = yaHei;
    const CSystemSettings *settings = CIMModels::GetInstance()->getSystemSettings();
    // Missing settings count as language -1, which keeps YaHei, as 0 does; any other language gets
    // Calibri.
    const int language = settings ? settings->getLanguage() : -1;
    if (language != 0 && language != -1)
        name = QStringLiteral("Calibri");
    return name;
}

int CSkinStyle::getFontSize() const
{
    // The fraction is cut off: a factor of 1.3 gives 15, not 16.
    return int(12 * KxClient::uiFactor());
}

QString CSkinStyle::buildStyleSheet() const
{
    QString lighter, darker;
    getItemColorStrings(lighter, darker);
    // %1, the lighter colour, is the scroll bar's background, and %2, the darker one, its handle.
    // The arrows get no size, which leaves the handle as the visible control.
    QString sheet = QStringLiteral(
        "QScrollBar:vertical {border: 0px rgba(0,0,0,0);background: %1;width: 10px;margin: 0px 0 "
        "0px 0;}"
        "QScrollBar::handle:vertical {border-radius:4px;background: %2;min-height: 20px;margin: "
        "2px 0 2px 0;}"
        "QScrollBar::add-line:vertical {border: 2px rgba(0,0,0,0);background: "
        "rgba(0,0,0,0);height: 10px;subcontrol-position: bottom;subcontrol-origin: margin;}"
        "QScrollBar::sub-line:vertical {border: 2px rgba(0,0,0,0);background: "
        "rgba(0,0,0,0);height: 10px;subcontrol-position: top;subcontrol-origin: margin;}"
        "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical {border: 0px "
        "rgba(0,0,0,0);width: 0px; height: 0px;background: rgb(0,0,0);}"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background: none;}"
        "QScrollBar:horizontal {border: 0px rgba(0,0,0,0);background: %1;height: 11px;margin: 0px "
        "0px 0px 0px;}"
        "QScrollBar::handle:horizontal {border-radius:4px;background: %2;min-width: 20px;margin: "
        "0px 2px 0px 2px}"
        "QScrollBar::sub-line:horizontal {border: 2px rgba(0,0,0,0); background: "
        "rgba(0,0,0,0);width: 10px; subcontrol-position: left;subcontrol-origin: margin;}"
        "QScrollBar::add-line:horizontal {border: 2px "
        "rgba(0,0,0,0);background:rgba(0,0,0,0);width: 10px; subcontrol-position: "
        "right;subcontrol-origin: margin;}"
        " QLineEdit {background-color: rgb(235,235,235); border: 1px solid #262626; color: "
        "rgb(67,67,67);}"
        " QLineEdit:focus {background-color: rgb(245,245,245); border: 1px solid #262626; color: "
        "rgb(37,37,37);}");
    // One pass replaces every %1 and every %2.
    return sheet.arg(lighter, darker);
}

void CSkinStyle::applyStyleSheet() const
{
    // The cast gives null without a QApplication, and then nothing is applied. Otherwise the sheet
    // replaces the application's previous one.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->setStyleSheet(buildStyleSheet());
}

void CSkinStyle::installFontSubstitutes()
{
    // The substitution table belongs to the process and insertions add to it, so the static
    // initialiser fills it once, however many style objects are made.
    static const bool installed = [] {
        const QString sans = QStringLiteral("Noto Sans CJK SC");
        const QString serif = QStringLiteral("Noto Serif CJK SC");
        // Qt turns to a substitute when the requested family is not installed. The Chinese and the
        // Latin spelling are separate keys, so both are registered.
        for (const QString &family :
            { fromGbk(kYaHeiGbk), QStringLiteral("Microsoft YaHei"), QStringLiteral("Calibri") })
            QFont::insertSubstitution(family, sans);
        // Tried in this order: the serif face first, the sans one if that is missing too.
        for (const QString &family : { fromGbk(kSimSunGbk), QStringLiteral("SimSun") })
            QFont::insertSubstitutions(family, { serif, sans });
        return true;
    }();
    Q_UNUSED(installed);
}
