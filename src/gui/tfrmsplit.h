#pragma once
// The split editor: the time stamps at which split mode cuts its entry. The
// three spin boxes and the check list show the session's split table, which
// keeps the points, the rows and their check marks; the dialog forwards its
// user's clicks to the session's split commands. It stays above the main
// window while the user plays and listens for the places to cut.
#include <QDialog>

#include <functional>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;

namespace kelvora {

class ConverterSession;
class SplitEditor;

class Tfrmsplit : public QDialog {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 360;
    static constexpr int DesignHeight = 280;

    explicit Tfrmsplit(ConverterSession& session, QWidget* parent = nullptr);

    // Shows the editor for the list row that "Split Audio" made the split
    // entry (the main window plays it first): Edit disabled, the list
    // empty, the spin boxes at 0. False, and nothing shown, when split mode
    // does not hold that row.
    bool OpenFor(size_t row);

    // Shows a failure in an error box; replaceable so that tests can record
    // the messages instead.
    std::function<void(const QString& message)> ShowError;

public slots:
    // Split mode ended (the entry was deleted, the list cleared, another row
    // played) or a split conversion starts: the engine asks the main window
    // (ProgressHost::CloseSplitEditor), which calls this.
    void CloseEditor();

    void btnaddClick();
    void btndelClick();
    void btneditClick();

signals:
    // The points or their check marks changed: the seek bar redraws its
    // split marks from the editor's CheckedPoints().
    void pointsChanged();

private:
    const SplitEditor& Editor() const;
    void splitlistClick();
    void splitlistItemChanged(QListWidgetItem* item);
    // The spin boxes, the rows and the Edit button from the editor.
    void Rebuild();
    void ShowSpins();
    int SelectedRow() const;

    ConverterSession& session_;
    bool rebuilding_ = false;

    QSpinBox* hedit;
    QSpinBox* medit;
    QSpinBox* sedit;
    QListWidget* splitlist;
    QPushButton* btnadd;
    QPushButton* btndel;
    QPushButton* btnedit;
};

} // namespace kelvora
