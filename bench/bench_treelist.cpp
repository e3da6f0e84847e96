// The tree list's hot paths against their floor, each pair in the same run, one after the other
// in every iteration, so that the machine's load reaches both alike:
// - a viewport of 30 rows of one kind painted by the row painter, beside the same fills, images
//   and elided texts drawn straight with QPainter;
// - a model filled with 20,000 contact rows under 100 groups, beside a minimal item model and a
//   QStandardItemModel holding the same rows.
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
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <algorithm>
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

// Fills a model row by row, as the list controllers do: each row inserted, then its row data
// stored in it.
template <class Model> double fillModel(Model &model, RowSource &rows)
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

// The floor of an item model holding the rows: nodes with their children and one value each,
// behind the item model interface, announcing each insert and each change as a model must.
class MinimalTreeModel : public QAbstractItemModel
{
public:
    ~MinimalTreeModel() override { deleteNode(&m_root); }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        const Node *node = nodeOf(parent);
        if (row < 0 || size_t(row) >= node->children.size())
            return QModelIndex();
        return createIndex(row, column, node->children[size_t(row)]);
    }
    QModelIndex parent(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return QModelIndex();
        Node *parent = nodeOf(index)->parent;
        if (parent == &m_root)
            return QModelIndex();
        const auto &siblings = parent->parent->children;
        const int row = int(std::find(siblings.begin(), siblings.end(), parent) - siblings.begin());
        return createIndex(row, 0, parent);
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return int(nodeOf(parent)->children.size());
    }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 1; }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return QVariant();
        return nodeOf(index)->value;
    }
    bool setData(const QModelIndex &index, const QVariant &value, int = Qt::EditRole) override
    {
        if (!index.isValid())
            return false;
        nodeOf(index)->value = value;
        emit dataChanged(index, index, {});
        return true;
    }
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override
    {
        Node *node = nodeOf(parent);
        if (row < 0 || size_t(row) > node->children.size() || count < 1)
            return false;
        beginInsertRows(parent, row, row + count - 1);
        for (int i = 0; i < count; ++i)
            node->children.insert(node->children.begin() + row + i, new Node { node, {}, {} });
        endInsertRows();
        return true;
    }

private:
    struct Node
    {
        Node *parent;
        std::vector<Node *> children;
        QVariant value;
    };
    Node *nodeOf(const QModelIndex &index) const
    {
        return index.isValid() ? static_cast<Node *>(index.internalPointer())
                               : const_cast<Node *>(&m_root);
    }
    static void deleteNode(Node *node)
    {
        for (Node *child : node->children) {
            deleteNode(child);
            delete child;
        }
        node->children.clear();
    }
    Node m_root { nullptr, {}, {} };
};

// The same rows in a QStandardItemModel, each item made with its value and appended.
double fillStandardModel(QStandardItemModel &model, RowSource &rows)
{
    const Clock::time_point start = Clock::now();
    for (int g = 0; g < kGroups; ++g) {
        auto *group = new QStandardItem;
        group->setData(value(rows.take(g, -1)), Qt::DisplayRole);
        model.appendRow(group);
        for (int c = 0; c < kPerGroup; ++c) {
            auto *contact = new QStandardItem;
            contact->setData(value(rows.take(g, c)), Qt::DisplayRole);
            group->appendRow(contact);
        }
    }
    return msSince(start);
}

// The row data a baseline model held: theirs do not own it.
void deleteRows(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex index = model.index(r, 0, parent);
        deleteRows(model, index);
        CKxTreeListItem::deleteListItemData(CKxTreeListItem::listItemData(index.data()));
    }
}

enum Baseline { Minimal, Standard };

// Argument 0: 0 makes each row's data as the row is added, as a controller does; 1 adds rows
// whose data was all made before the clocks run (the adding alone, the goal). Argument 1: the
// plain model beside ours, a minimal item model (the floor) or a QStandardItemModel.
void BM_FillModel(benchmark::State &state)
{
    const bool beforehand = state.range(0) == 1;
    const auto baseline = Baseline(state.range(1));
    double modelMs = 0;
    double plainMs = 0;
    bool modelFirst = true;
    for (auto _ : state) {
        // The side that goes first changes every iteration, so that neither always gets the
        // warmer heap.
        RowSource modelRows(beforehand);
        RowSource plainRows(beforehand);
        CTreeModel model;
        model.setRootItem(new CKxTreeListItem(QVector<QVariant>(1, QString())));
        MinimalTreeModel minimal;
        QStandardItemModel standard;
        const auto plain = [&] {
            return baseline == Minimal ? fillModel(minimal, plainRows)
                                       : fillStandardModel(standard, plainRows);
        };
        if (modelFirst) {
            modelMs += fillModel(model, modelRows);
            plainMs += plain();
        } else {
            plainMs += plain();
            modelMs += fillModel(model, modelRows);
        }
        modelFirst = !modelFirst;
        deleteRows(minimal);
        deleteRows(standard);
    }
    const double n = double(state.iterations());
    state.SetLabel(std::string(beforehand ? "adding only" : "making and adding")
        + (baseline == Minimal ? ", beside a minimal item model" : ", beside QStandardItemModel"));
    state.counters["model_ms"] = modelMs / n;
    state.counters["plain_ms"] = plainMs / n;
    state.counters["ratio"] = modelMs / plainMs;
}
BENCHMARK(BM_FillModel)
    ->ArgNames({ "beforehand", "baseline" })
    ->Args({ 0, Minimal })
    ->Args({ 1, Minimal })
    ->Args({ 0, Standard })
    ->Args({ 1, Standard })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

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
