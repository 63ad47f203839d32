// The main form: the log, the menu, the open dialog, the error box and the open command.
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>
#include <string>
#include <string_view>

#include "analysis.hpp"

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFileDialog;
class QMenu;
class QMenuBar;
class QMessageBox;
class QMimeData;
class QPlainTextEdit;

namespace zentrivox::window {

class SystemPanel;

// The application's title: the caption of its message boxes.
inline constexpr const char* kApplicationTitle = "zentrivox";

// Sets the application's title and names; main and the tests share it.
void prepareApplication();

// A Windows-1252 text of the program as a QString.
QString fromWindows1252(std::string_view text);

// The open dialog as the open command sees it: a file name kept between runs, and a run that
// tells whether the user chose a file.
class OpenDialog {
  public:
    virtual ~OpenDialog() = default;
    virtual bool execute() = 0;  // false when the user cancels
    virtual QString fileName() const = 0;
    virtual void setFileName(const QString& name) = 0;
};

// The modal box that shows an error the user must acknowledge.
class ErrorBox {
  public:
    virtual ~ErrorBox() = default;
    virtual void show(QWidget* parent, const QString& text) = 0;
};

// The toolkit's file dialog: netlists (*.net), proposing the last name chosen.
class QtOpenDialog : public OpenDialog {
  public:
    explicit QtOpenDialog(QWidget* parent);
    ~QtOpenDialog() override;
    bool execute() override;
    QString fileName() const override { return fileName_; }
    void setFileName(const QString& name) override { fileName_ = name; }
    QFileDialog& dialog() { return *dialog_; }  // for tests that drive the real dialog

  private:
    std::unique_ptr<QFileDialog> dialog_;
    QString fileName_;
};

// The stop box: caption the application's title, critical icon, one OK button.
std::unique_ptr<QMessageBox> makeErrorBox(QWidget* parent, const QString& text);

class QtErrorBox : public ErrorBox {
  public:
    void show(QWidget* parent, const QString& text) override;
};

// The engine's log bound to the memo. Texts are decoded from Windows-1252 and one end-of-line at
// the end of a text is dropped. Inside a batch, lines gather and reach the memo in one append,
// so that a large analysis costs one insertion into the document, not one per line.
class MemoLog : public OutputLog {
  public:
    explicit MemoLog(QPlainTextEdit& memo) : memo_(memo) {}
    void appendLine(std::string_view text) override;

    void beginBatch() { batching_ = true; }
    void endBatch();  // shows what the batch gathered
    // The last text logged, as logged (Windows-1252, end-of-line kept).
    const std::string& lastText() const { return lastText_; }

  private:
    QPlainTextEdit& memo_;
    bool batching_ = false;
    QString pending_;  // the batch's lines, decoded, joined by '\n'
    std::size_t pendingLines_ = 0;
    std::string lastText_;
};

// The main form: its components under their designer names, and its two handlers.
class TForm1 : public QMainWindow {
  public:
    // Without a dialog or a box, the toolkit's own are used.
    explicit TForm1(std::unique_ptr<OpenDialog> dialog = nullptr,
                    std::unique_ptr<ErrorBox> errorBox = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    QPlainTextEdit* Memo1 = nullptr;
    std::unique_ptr<OpenDialog> OpenDialog1;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* Arquivo1 = nullptr;
    QAction* Abrir1 = nullptr;
    QMenu* Opes1 = nullptr;
    QAction* Mostrarestampas1 = nullptr;
    QMenu* Exibir1 = nullptr;
    SystemPanel* Sistema1 = nullptr;  // the compact system of the last analysis, step by step

    void FormCreate();
    void Abrir1Click();

    // Analyses `path` as the open command would, the file taken as already chosen (a file dropped
    // on the window, or given at start). A file that cannot be opened goes on as in Abrir.
    void openFile(const QString& path);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;  // drops on the log
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void createMenus();
    bool takeDrop(QEvent* event);  // true when the event carried a netlist and was handled
    void openCommand(const QString* chosen);
    void analyse(NetlistFile file, const QString& name);
    void showError(const QString& text);
    void endProgram(int status);

    std::unique_ptr<ErrorBox> errorBox_;
    std::unique_ptr<MemoLog> log_;
    std::unique_ptr<AnalysisState> state_;  // one for the life of the window
};

// The local .net file a drop carries, or an empty text.
QString droppedNetlist(const QMimeData* data);

}  // namespace zentrivox::window

// The main form, as the rest of the program reaches it.
extern zentrivox::window::TForm1* Form1;
