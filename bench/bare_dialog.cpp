// The bare start the updater's is measured against: a Qt program that shows an empty frameless
// translucent dialog of the main window's size and says so at its first paint.
#include <QApplication>
#include <QDialog>
#include <QPaintEvent>
#include <QPainter>

#include <cstdio>

namespace {

class Bare : public QDialog
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), QColor(255, 255, 255, 250));
        if (!m_told) {
            m_told = true;
            std::fprintf(stderr, "bare: the dialog is painted\n");
            std::fflush(stderr);
        }
    }

private:
    bool m_told = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Bare dialog;
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setAttribute(Qt::WA_TranslucentBackground);
    dialog.resize(480, 280);
    dialog.show();
    return app.exec();
}
