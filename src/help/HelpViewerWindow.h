#pragma once

#include "help/HelpBook.h"
#include "help/Viewer.h"

#include <QFrame>
#include <QSize>
#include <QTextBrowser>
#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// Our own compiled-help viewer, for the platforms that have none: a Contents tree from
// the file's sitemap, an Index and a full-text Search, and the pages in a browser that
// reads them, their images included, out of the help file.
namespace help {

// Pages are addressed as "chm:/path/page.htm", so that links between them resolve like
// any relative address.
QUrl topicUrl(const QString& topicPath);

class ChmBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit ChmBrowser(QWidget* parent = nullptr);
    void setBook(const HelpBook* book) { m_book = book; }
    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    const HelpBook* m_book = nullptr;
};

class HelpViewerWindow : public QWidget {
    Q_OBJECT
public:
    HelpViewerWindow();
    ~HelpViewerWindow() override;

    // Its size where the screen has room for it.
    static constexpr QSize kWantedSize{800, 560};

    // Replaces the book shown; the first page waits for the next show* call.
    void setBook(std::unique_ptr<HelpBook> book);
    const HelpBook* book() const { return m_book.get(); }

    void showContentsTab();
    void showIndexTab();
    void showSearchTab(const QString& query, bool run);
    // False when the help file holds no such page; the page shown stays.
    bool showTopic(const QString& topicPath);
    // The default topic, unless a page is showing already.
    void showFirstPage();
    // The page showing, as a topic path, or empty.
    QString currentTopic() const;

    void runSearch();
    // Types keyword into the Index tab's box, which selects the first entry it begins.
    void selectIndexKeyword(const QString& keyword);

    QTabWidget* tabNavigation = nullptr;
    QTreeWidget* treeContents = nullptr;
    QLineEdit* txtIndexKeyword = nullptr;
    QListWidget* lstIndex = nullptr;
    QPushButton* cmdIndexDisplay = nullptr;
    QLineEdit* txtSearch = nullptr;
    QPushButton* cmdSearchListTopics = nullptr;
    QLabel* lblSearchFound = nullptr;
    QListWidget* lstSearchResults = nullptr;
    QPushButton* cmdSearchDisplay = nullptr;
    ChmBrowser* browser = nullptr;
    QAction* actBack = nullptr;
    QAction* actForward = nullptr;
    QAction* actHome = nullptr;
    QAction* actClose = nullptr;

private:
    void fillContents();
    void fillIndex();
    void selectIndexEntry(const QString& prefix);
    void displayIndexItem(QListWidgetItem* item);
    void displaySearchItem(QListWidgetItem* item);
    void selectContentsItem(const QString& topicPath);

    std::unique_ptr<HelpBook> m_book;
    bool m_pageShown = false;
};

// A small window at a screen point with one text, closed by any click or key.
class HelpPopup : public QFrame {
    Q_OBJECT
public:
    explicit HelpPopup(const TextPopup& record, const QString& text);
    QLabel* lblPopupText = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The viewer of the platforms without one: one window per program, raised on every request.
class QtViewer final : public Viewer {
public:
    bool htmlHelp(const HelpCall& call, ui::Prompter& prompter) override;

    // The window and pop-up showing, if any.
    HelpViewerWindow* window() const;
    HelpPopup* popup() const;
};

// The platform viewer of this build.
QtViewer& qtViewer();

}  // namespace help
