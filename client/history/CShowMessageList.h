#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

// A grid of head photos with the members' names under them, as the read list shows who has or
// has not read a message. Cells fill rows left to right within the widget's width; relayout
// fixes the widget's height to what the rows need. Photos are composed on first paint and kept
// for the grid's life. GUI thread.
class CShowMessageList : public QWidget
{
    Q_OBJECT
public:
    struct Cell
    {
        QString name;
        QString photoPath;
        QRect rect;
    };

    explicit CShowMessageList(QWidget *parent = nullptr);
    ~CShowMessageList() override;

    void addMember(const QString &name, const QString &photoPath);
    void relayout();

    const std::vector<Cell> &cells() const { return m_cells; }
    int rowGap() const { return m_nRowGap; }
    int columnGap() const { return m_nColumnGap; }
    QSize cellSize() const { return QSize(m_nCellWidth, m_nCellHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QImage *photo(const QString &path, const QSize &size);

    int m_nRowGap;
    int m_nColumnGap;
    int m_nCellWidth;
    int m_nCellHeight;
    int m_nNameBand;
    QFont m_nameFont;
    std::vector<Cell> m_cells;
    QHash<QString, std::shared_ptr<QImage>> m_photos;
};
