// Writes the animated test picture and the resource collection file that bundles it, for the
// build: kx_make_test_gif <folder>
#include "KxTestGif.h"

#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kx_make_test_gif <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QByteArray gif = kxtest::testGif();
    const QByteArray qrc = "<!DOCTYPE RCC><RCC version=\"1.0\"><qresource prefix=\"/kxtest\">"
                           "<file>blink.gif</file></qresource></RCC>\n";
    if (gif.isEmpty() || !QDir().mkpath(folder)
        || !kxtest::writeFile(folder + QStringLiteral("/blink.gif"), gif)
        || !kxtest::writeFile(folder + QStringLiteral("/kxtest.qrc"), qrc)) {
        std::fprintf(stderr, "kx_make_test_gif: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
