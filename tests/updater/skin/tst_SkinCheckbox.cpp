// The check box and the radio button: toggling, releases outside, and which radios form a group
// (across panels, per handler, nested canvases, equal names, empty group names).
#include "CmlTestSkin.h"

#include "updater/skin/CxSkinCheckbox.h"

using cmltest::RecordingHandler;

namespace {

class SkinCheckboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingHandler::journal = &m_journal;
        m_controller = CreateCmlController();
        ASSERT_TRUE(m_controller);
        m_dialog = makeDialog(300, 300);
        ASSERT_TRUE(m_dialog);
    }
    void TearDown() override
    {
        m_dialog.reset();
        m_controller->Release();
        RecordingHandler::journal = nullptr;
    }
    void load(const QByteArray &body)
    {
        ASSERT_EQ(m_controller->LoadWindow(m_skin.write(QStringLiteral("w.cml"),
                                               "<Window Name=\"MainWindow\">" + body + "</Window>"),
                      m_dialog.get(), nullptr),
            1);
    }
    // Every button-like control of the tree, depth first, by markup name (repeats included).
    std::vector<CxSkinButton2 *> named(const QString &name, CLayerWnd *layer = nullptr)
    {
        std::vector<CxSkinButton2 *> out;
        collect(layer ? layer : m_dialog.get(), name, out);
        return out;
    }
    CxSkinRadioButton *radio(const QString &name, int index = 0)
    {
        const auto all = named(name);
        return int(all.size()) > index ? dynamic_cast<CxSkinRadioButton *>(all[index]) : nullptr;
    }
    static void click(CxSkinButton2 *button, int upX = 2, int upY = 2)
    {
        button->OnLButtonDown(MK_LBUTTON, 2, 2);
        button->OnLButtonUp(0, upX, upY);
    }
    // The selected radios, by name, in tree order.
    QStringList selected()
    {
        QStringList out;
        std::vector<CxSkinButton2 *> all;
        collect(m_dialog.get(), QString(), all);
        for (CxSkinButton2 *b : all)
            if (b->IsSelected())
                out << b->GetName();
        return out;
    }

    cmltest::SkinFolder m_skin;
    QStringList m_journal;
    ICmlController *m_controller = nullptr;
    std::unique_ptr<CxSkinDialog> m_dialog;

private:
    static void collect(CLayerWnd *layer, const QString &name, std::vector<CxSkinButton2 *> &out)
    {
        for (int i = 0; i < layer->GetChildCount(); ++i) {
            CLayerWnd *child = layer->GetChildAt(i);
            auto *button = dynamic_cast<CxSkinButton2 *>(child);
            if (button && (name.isEmpty() || button->GetName() == name))
                out.push_back(button);
            collect(child, name, out);
        }
    }
};

const QByteArray kSize = " Width=\"10\" Height=\"10\"";

} // namespace

TEST_F(SkinCheckboxTest, CheckBoxTogglesOnEachReleaseInside)
{
    load("<CheckBox Name=\"c\"" + kSize + "/>");
    auto *box = dynamic_cast<CxSkinCheckbox *>(named(QStringLiteral("c")).at(0));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetTextGap(), 7);
    click(box);
    EXPECT_TRUE(box->GetCheck());
    click(box);
    EXPECT_FALSE(box->GetCheck());
    EXPECT_EQ(m_journal.filter(QStringLiteral("click")),
        (QStringList { QStringLiteral("click c"), QStringLiteral("click c") }));
    click(box, 20, 2);
    EXPECT_FALSE(box->GetCheck());
    EXPECT_EQ(m_journal.filter(QStringLiteral("click")).size(), 2);
}

TEST_F(SkinCheckboxTest, RadiosGroupByTheirHandlersScope)
{
    // Two panels without handlers share the window's scope; a canvas named after a handler
    // class is a scope of its own inside it.
    load("<Canvas Name=\"left\" Width=\"100\" Height=\"100\">"
         "<RadioButton Name=\"a\" GroupName=\"g\""
        + kSize
        + "/>"
          "<RadioButton Name=\"e1\" Top=\"20\""
        + kSize
        + "/></Canvas>"
          "<Canvas Name=\"right\" Left=\"100\" Width=\"100\" Height=\"100\">"
          "<RadioButton Name=\"b\" GroupName=\"g\""
        + kSize
        + "/>"
          "<RadioButton Name=\"b\" GroupName=\"g\" Top=\"20\""
        + kSize
        + "/>"
          "<RadioButton Name=\"e2\" Top=\"40\""
        + kSize
        + "/></Canvas>"
          "<Canvas Name=\"MainWindow\" Top=\"100\" Width=\"100\" Height=\"100\">"
          "<RadioButton Name=\"inner\" GroupName=\"g\""
        + kSize + "/></Canvas>");
    ASSERT_TRUE(radio(QStringLiteral("a")) && radio(QStringLiteral("b"), 1)
        && radio(QStringLiteral("inner")) && radio(QStringLiteral("e1")));

    click(radio(QStringLiteral("inner")));
    EXPECT_EQ(selected(), (QStringList { QStringLiteral("inner") }));
    // The window's scope holds the nested canvas too.
    click(radio(QStringLiteral("a")));
    EXPECT_EQ(selected(), (QStringList { QStringLiteral("a") }));
    // Equal names are chosen together.
    click(radio(QStringLiteral("b")));
    EXPECT_EQ(selected(), (QStringList { QStringLiteral("b"), QStringLiteral("b") }));
    // The inner scope does not reach the outer radios.
    click(radio(QStringLiteral("inner")));
    EXPECT_EQ(selected(),
        (QStringList { QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("inner") }));
    // Empty group names group with each other only.
    click(radio(QStringLiteral("e1")));
    click(radio(QStringLiteral("e2")));
    EXPECT_EQ(selected(),
        (QStringList { QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("e2"),
            QStringLiteral("inner") }));
    // Each change of choice was reported to the handler of its own scope.
    EXPECT_EQ(m_journal.filter(QStringLiteral("click")).size(), 6);
}

TEST_F(SkinCheckboxTest, TheSelectedRadioClicksOnlyWithRepeatClick)
{
    struct Row
    {
        const char *repeat;
        int clicks;
    };
    for (const Row &row : { Row { "False", 0 }, Row { "True", 1 } }) {
        m_dialog = makeDialog(300, 300);
        load("<RadioButton Name=\"r\" GroupName=\"g\" RepeatClick=\"" + QByteArray(row.repeat)
            + "\"" + kSize + "/><RadioButton Name=\"s\" GroupName=\"g\" Top=\"20\"" + kSize + "/>");
        CxSkinRadioButton *r = radio(QStringLiteral("r"));
        ASSERT_TRUE(r);
        click(r);
        m_journal.clear();
        click(r);
        EXPECT_EQ(m_journal.filter(QStringLiteral("click")).size(), row.clicks) << row.repeat;
        EXPECT_EQ(selected(), (QStringList { QStringLiteral("r") })) << row.repeat;
        EXPECT_FALSE(r->IsPressed());
    }
}
