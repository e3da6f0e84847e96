// The widget library's gallery: a skinned frameless dialog with its controls, to look at and
// to try with the mouse.
#include "CGalleryListWindow.h"
#include "CGallerySkin.h"
#include "CGalleryTabsWindow.h"
#include "CGalleryWindow.h"

#include "controls/CKxControls.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QStyleFactory>

#include <cstdio>

// Returns 2 for a bad --factor, 1 when the skin is not valid, and otherwise the event loop's exit
// code. The windows are locals built after the skin, so they are destroyed before it on return.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the controls of KxControls."));
    parser.addHelpOption();
    const QCommandLineOption factorOption(QStringLiteral("factor"),
        QStringLiteral("UI factor, for example 1.0 or 1.5 (default: 1.5 on a screen at least "
                       "1201 pixels high, as the client decides)."),
        QStringLiteral("factor"));
    parser.addOption(factorOption);
    // Ends the process itself for --help or an unknown option, so the lines below see only a
    // command line that parsed.
    parser.process(app);

    // Needs the QApplication above, which sets up the screens. A height of 1080 gives 1.0 and 1440
    // gives 1.5; a given --factor replaces either.
    double factor = QApplication::primaryScreen()->geometry().height() >= 1201 ? 1.5 : 1.0;
    if (parser.isSet(factorOption)) {
        bool ok = false;
        factor = parser.value(factorOption).toDouble(&ok);
        if (!ok || factor < 0.5 || factor > 4) {
            std::fprintf(stderr, "kx-gallery: --factor takes a number from 0.5 to 4\n");
            return 2;
        }
    }
    // Set before the skin and the windows are built, both from one factor: 1.5 makes the font size
    // 18.
    CKxControls::setUIFactor(factor);
    CKxControls::setFontSize(qRound(12 * factor));

    CGallerySkin skin(factor);
    if (!skin.isValid()) {
        std::fprintf(stderr, "kx-gallery: cannot write the skin pictures\n");
        return 1;
    }
    // Right of the main window and its menu.
    CGalleryTabsWindow tabs(skin);
    tabs.showAt(QPoint(80 + skin.scaled(520 + 200), 80));
    CGalleryWindow window(skin);
    window.showGallery(QPoint(80, 80));
    CGalleryListWindow lists(skin);
    lists.showAt(QPoint(80, 80 + window.height() + skin.scaled(90)));
    return app.exec();
}
