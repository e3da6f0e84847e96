// The tree list's hot paths against their floor, each pair in the same run, one after the other
// in every iteration, so that the machine's load reaches both alike:
// - a viewport of 30 rows of one kind painted by the row painter, beside the same fills, images
//   and elided texts drawn straight with QPainter;
// - a model filled with 20,000 contact rows under 100 groups, beside the same nodes built
//   without the model.
// The ratios are printed at the end.
#include "KxBenchRatios.h"
#include "controls/CKxControls.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelistDelegate.h"
#include "controls/CTreeModel.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const int kRows = 30;
const int kRowHeight = 48;
const QSize kViewport(280, kRows *kRowHeight);

QImage filled(int w, int h, QColor c)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(c);
    return image;
}

// The pictures every row points at, at twice their base size.
struct Pictures
{
    QImage photo = filled(64, 64, QColor(214, 92, 72));
    QImage presence = filled(12, 12, QColor(60, 190, 80));
    QImage check = filled(28, 28, QColor(33, 111, 196));
    QImage arrow = filled(16, 16, QColor(110, 120, 135));
    QImage button = filled(36, 28, QColor(90, 60, 170));
};

Pictures &pictures()
{
    static Pictures p;
    return p;
}

// One row kind: its name, and how its row data is made.
struct Kind
{
    const char *name;
    std::function<CKxTreeListData *(int)> make;
};

template <class T> T *row(int i)
{
    auto *data = new T;
    data->setText(QStringLiteral("Person number %1 with a long name").arg(i));
    data->setJID(QStringLiteral("u%1@example.com").arg(i));
    data->setRowHeight(kRowHeight);
    data->setItemBgColor(Qt::white, 0);
    return data;
}

template <class T> T *person(int i)
{
    T *data = row<T>(i);
    data->setHeadPhotoImgPixmap(&pictures().photo, 0);
    data->setUserSign(QStringLiteral("A signature that is long enough to need eliding here"));
    return data;
}

const Kind kKinds[] = {
    { "basic",
        [](int i) {
            auto *r = row<CKxTreeListData>(i);
            r->setExpandImgPtr(&pictures().arrow, 0);
            r->setInfoText(QStringLiteral("(12)"));
            return r;
        } },
    { "common",
        [](int i) {
            auto *r = row<CKxCommonTreeListData>(i);
            r->setHeadPhotoImgPixmap(&pictures().photo, 0);
            return r;
        } },
    { "contact",
        [](int i) {
            auto *r = person<CKxContactsTreeListData>(i);
            r->setUserStatusImgPtr(&pictures().presence, 0);
            return r;
        } },
    { "contact with button",
        [](int i) {
            auto *r = row<CKxContactsTreeListDataEx>(i);
            r->setHeadPhotoImgPixmap(&pictures().photo, 0);
            r->setCheckIconImgPtr(&pictures().check, 0);
            r->setImageButtonPtr(&pictures().button, 0);
            r->setMessageCount(12);
            return r;
        } },
    { "group",
        [](int i) {
            auto *r = row<CKxGroupTreeListData>(i);
            r->setHeadPhotoImgPixmap(&pictures().photo, 0);
            r->setMessageCount(5);
            return r;
        } },
    { "organisation",
        [](int i) {
            auto *r = row<CKxOrgTreeListData>(i);
            r->setHeadPhotoImgPixmap(&pictures().photo, 0);
            r->setCheckIconImgPtr(&pictures().check, 0);
            r->setUserStatusImgPtr(&pictures().presence, 0);
            r->setInfoText(QStringLiteral("(3)"));
            return r;
        } },
    { "conversation",
        [](int i) {
            auto *r = person<CKxConversationTreeListData>(i);
            r->setTime(QStringLiteral("09:41"));
            r->setMessageCount(3);
            r->setExtraString(QStringLiteral("[Draft]"));
            return r;
        } },
    { "history",
        [](int i) {
            auto *r = person<CKxHistoryTreeListData>(i);
            r->setTime(QStringLiteral("12:05"));
            r->setMessageString(QStringLiteral("3"));
            return r;
        } },
    { "message notice",
        [](int i) {
            auto *r = person<CKxMessageListData>(i);
            r->setTime(QStringLiteral("Tue"));
            r->setExtSign(QStringLiteral("Ana:"));
            r->setMessageCount(1);
            return r;
        } },
};

// The floor of one row: its background filled, each of its images drawn scaled, each of its
// texts elided in its own font and drawn, its badge filled; no layout.
void paintRaw(QPainter &p, const QRect &r, const CKxTreeListData *row)
{
    p.fillRect(r, row->getItemBgColor(0));
    QList<const QImage *> images = { row->getExpandImgPtr(0), row->getCheckIconImgPtr(0) };
    QList<QPair<QString, QFont>> texts = { { row->getText(), row->getTextFont() },
        { row->getInfoText(), row->getInfoTextFont() } };
    int badge = 0;
    if (const auto *c = dynamic_cast<const CKxContactsTreeListData *>(row)) {
        images << c->getHeadPhotoImgPixmap(0) << c->getUserStatusImgPtr(0);
        texts << qMakePair(c->getUserSign(), c->getSignFont())
              << qMakePair(c->getTime(), c->getTimeFont());
        badge = c->getMessageCount();
        if (badge > 0)
            texts << qMakePair(QString::number(badge), c->getMessageFont());
    }
    if (const auto *e = dynamic_cast<const CKxContactsTreeListDataEx *>(row))
        images << e->getImageButtonPtr(0);
    if (const auto *h = dynamic_cast<const CKxHistoryTreeListData *>(row))
        texts << qMakePair(h->getMessageString(), h->getMessageFont());
    if (const auto *m = dynamic_cast<const CKxMessageListData *>(row))
        texts << qMakePair(m->getExtSign(), m->getExtSignFont());
    if (!row->getExtraString().isEmpty())
        texts << qMakePair(row->getExtraString(), row->getTextFont());
    int x = r.left();
    for (const QImage *image : qAsConst(images)) {
        if (!image)
            continue;
        const QSize size = image->size() / 2;
        p.drawImage(QRect(QPoint(x, r.top() + 4), size), *image);
        x += size.width() + 4;
    }
    int y = r.top();
    for (const auto &text : qAsConst(texts)) {
        if (text.first.isEmpty())
            continue;
        const QFontMetrics metrics(text.second);
        const QRect line(x, y, r.right() - x - 20, metrics.height());
        p.setFont(text.second);
        p.setPen(Qt::black);
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(text.first, Qt::ElideRight, line.width()));
        y += 8;
    }
    if (badge > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRect(r.right() - 40, r.top() + 15, 28, 18), 9, 9);
        p.fillPath(path, QColor(252, 178, 60));
        p.setRenderHint(QPainter::Antialiasing, false);
    }
}

void BM_PaintViewport(benchmark::State &state)
{
    const Kind &kind = kKinds[state.range(0)];
    CTreeModel model;
    model.setRootItem(new CKxTreeListItem(QVector<QVariant>(1, QString())));
    model.insertRows(0, kRows);
    for (int i = 0; i < kRows; ++i)
        model.setData(model.index(i, 0), QVariant::fromValue(static_cast<void *>(kind.make(i))));
    CKxTreelistDelegate painter;
    QImage viewport(kViewport, QImage::Format_ARGB32_Premultiplied);
    QStyleOptionViewItem option;
    option.state = QStyle::State_Enabled;
    double delegateMs = 0;
    double rawMs = 0;
    for (auto _ : state) {
        {
            QPainter p(&viewport);
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < kRows; ++i) {
                option.rect = QRect(0, i * kRowHeight, kViewport.width(), kRowHeight);
                painter.paint(&p, option, model.index(i, 0));
            }
            delegateMs += msSince(start);
        }
        {
            QPainter p(&viewport);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < kRows; ++i)
                paintRaw(p, QRect(0, i * kRowHeight, kViewport.width(), kRowHeight),
                    CKxTreeListItem::listItemData(model.index(i, 0).data()));
            rawMs += msSince(start);
        }
        benchmark::DoNotOptimize(viewport.constBits());
    }
    const double n = double(state.iterations());
    state.SetLabel(kind.name);
    state.counters["painter_ms"] = delegateMs / n;
    state.counters["raw_ms"] = rawMs / n;
    state.counters["ratio"] = delegateMs / rawMs;
}
BENCHMARK(BM_PaintViewport)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

const int kGroups = 100;
const int kPerGroup = 200;

// The row data of group g's row and its contacts, as a list controller makes it.
CKxTreeListData *makeRow(int g, int c)
{
    if (c < 0) {
        auto *group = new CKxGroupTreeListData;
        group->setJID(QStringLiteral("group%1").arg(g));
        group->setText(QStringLiteral("Group %1").arg(g));
        group->setExpandable(true);
        return group;
    }
    auto *contact = new CKxContactsTreeListData;
    contact->setJID(QStringLiteral("u%1.%2@example.com").arg(g).arg(c));
    contact->setText(QStringLiteral("Contact %1.%2").arg(g).arg(c));
    return contact;
}

QVariant value(CKxTreeListData *data)
{
    return QVariant::fromValue(static_cast<void *>(data));
}

// Where the row data comes from: made as each row is added, or all of it made beforehand.
class RowSource
{
public:
    explicit RowSource(bool beforehand)
    {
        if (!beforehand)
            return;
        m_rows.reserve(kGroups * (kPerGroup + 1));
        for (int g = 0; g < kGroups; ++g)
            for (int c = -1; c < kPerGroup; ++c)
                m_rows.push_back(makeRow(g, c));
    }
    CKxTreeListData *take(int g, int c)
    {
        return m_rows.empty() ? makeRow(g, c) : m_rows[m_next++];
    }

private:
    std::vector<CKxTreeListData *> m_rows;
    size_t m_next = 0;
};

// Fills a model row by row, as the list controllers do.
double fillModel(CTreeModel &model, RowSource &rows)
{
    const Clock::time_point start = Clock::now();
    for (int g = 0; g < kGroups; ++g) {
        model.insertRows(g, 1);
        const QModelIndex group = model.index(g, 0);
        model.setData(group, value(rows.take(g, -1)));
        for (int c = 0; c < kPerGroup; ++c) {
            model.insertRows(c, 1, group);
            model.setData(model.index(c, 0, group), value(rows.take(g, c)));
        }
    }
    return msSince(start);
}

// Builds the same nodes directly.
double fillNodes(CKxTreeListItem &root, RowSource &rows)
{
    const Clock::time_point start = Clock::now();
    for (int g = 0; g < kGroups; ++g) {
        root.insertChildren(g, 1, 1);
        CKxTreeListItem *group = root.child(g);
        group->setData(0, value(rows.take(g, -1)));
        for (int c = 0; c < kPerGroup; ++c) {
            group->insertChildren(c, 1, 1);
            group->child(c)->setData(0, value(rows.take(g, c)));
        }
    }
    return msSince(start);
}

// Argument 0: the fill as a controller does it, making each row's data as it adds the row (the
// goal). Argument 1: the adding alone, all row data made before the clocks run.
void BM_FillModel(benchmark::State &state)
{
    const bool beforehand = state.range(0) == 1;
    double modelMs = 0;
    double rawMs = 0;
    bool modelFirst = true;
    for (auto _ : state) {
        // The side that goes first changes every iteration, so that neither always gets the
        // warmer heap.
        RowSource modelRows(beforehand);
        RowSource rawRows(beforehand);
        CTreeModel model;
        model.setRootItem(new CKxTreeListItem(QVector<QVariant>(1, QString())));
        CKxTreeListItem root(QVector<QVariant>(1, QString()));
        if (modelFirst) {
            modelMs += fillModel(model, modelRows);
            rawMs += fillNodes(root, rawRows);
        } else {
            rawMs += fillNodes(root, rawRows);
            modelMs += fillModel(model, modelRows);
        }
        modelFirst = !modelFirst;
    }
    const double n = double(state.iterations());
    state.SetLabel(beforehand ? "adding only" : "making and adding");
    state.counters["model_ms"] = modelMs / n;
    state.counters["raw_ms"] = rawMs / n;
    state.counters["ratio"] = modelMs / rawMs;
}
BENCHMARK(BM_FillModel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kxbench::RatioOptions options;
    options.runRatioWhat = "tree list / plain";
    options.runRatioGoal = 1.5;
    return kxbench::runBenchmarks(argc, argv, {}, options);
}
