// The list's Qt model checked by Qt's own model tester while the window's
// commands change the rows: add, move, drag, check, delete and clear.
#include "mainwindowfixture.h"

#include "gui/filelistmodel.h"

#include <QAbstractItemModelTester>


using namespace kelvora;
using guitest::MainWindowTest;

namespace {

// The tester reports what it finds as warnings: they are collected here.
std::vector<QString>& Findings() {
    static std::vector<QString> findings;
    return findings;
}
QtMessageHandler previousHandler = nullptr;
void Collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.contains("FAIL")) Findings().push_back(message);
    previousHandler(type, context, message);
}

} // namespace

TEST_F(MainWindowTest, TheListModelPassesQtsModelTesterThroughEveryListCommand) {
    ShowWindow();
    Findings().clear();
    previousHandler = qInstallMessageHandler(Collect);
    {
        QAbstractItemModelTester tester(window->Model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        AddFiles({QString::fromStdString(Audio("a.wav")), QString::fromStdString(Audio("b.wav")),
                  QString::fromStdString(Audio("c.wav")), QString::fromStdString(Audio("d.wav"))});
        ASSERT_EQ(List().Count(), 4u);

        ClickRow(2);
        A("ItemUP1")->trigger();
        A("ItemDown1")->trigger();
        A("ItemDown1")->trigger();
        emit window->audiolist()->rowDropped(0);  // a drag over the first row
        emit window->audiolist()->rowDropped(-1); // and below the last
        EXPECT_EQ(Captions(), (std::vector<std::string>{"a.wav", "b.wav", "d.wav", "c.wav"}));

        const QModelIndex first = window->Model()->index(0, 0);
        EXPECT_TRUE(window->Model()->setData(first, Qt::Unchecked, Qt::CheckStateRole));
        EXPECT_EQ(List().CheckedCount(), 3);
        A("SelectAll1")->trigger();
        A("InvertSelection1")->trigger();
        A("SelectNone1")->trigger();

        ClickRow(1);
        A("btndelete")->trigger();
        EXPECT_EQ(List().Count(), 3u);
        AddFiles({QString::fromStdString(Audio("e.wav"))});
        A("ClearFileList1")->trigger();
        EXPECT_EQ(List().Count(), 0u);
    }
    qInstallMessageHandler(previousHandler);
    EXPECT_TRUE(Findings().empty()) << Findings().front().toStdString();
}
