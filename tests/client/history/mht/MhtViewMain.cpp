// kx-mhtview ARCHIVE PICTURE TEXT: opens a web archive in the embedded browser's engine and,
// once its text holds TEXT, writes what the view shows to PICTURE again every tenth of a second
// until it is ended; the caller decides when the picture is complete. A process of its own: the
// engine and the message view's QtWebKit are not mixed in one test program.
#include "shell/EmbeddedBrowserSetup.h"

#include <QApplication>
#include <QSaveFile>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char **argv)
{
    prepareEmbeddedBrowser();
    // The engine draws with GL: Mesa's software renderer on the test's X server.
    qunsetenv("QT_XCB_GL_INTEGRATION");
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: kx-mhtview ARCHIVE PICTURE TEXT\n");
        return 2;
    }
    QWebEngineView view;
    view.resize(700, 600);
    view.show();
    bool loaded = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) {
        loaded = ok;
        if (!ok)
            std::fprintf(stderr, "kx-mhtview: the archive did not load\n");
    });
    view.load(QUrl::fromLocalFile(args.at(1)));
    QString text;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!loaded)
            return;
        view.page()->toPlainText([&](const QString &t) { text = t; });
        if (!QString(text).replace(QChar(0xa0), QLatin1Char(' ')).contains(args.at(3)))
            return;
        QSaveFile out(args.at(2));
        if (!out.open(QIODevice::WriteOnly) || !view.grab().toImage().save(&out, "PNG")
            || !out.commit())
            std::fprintf(stderr, "kx-mhtview: the picture was not written\n");
    });
    poll.start(100);
    return app.exec();
}
