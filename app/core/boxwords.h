#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a box says, as data: its icon, title, text and the lines below it, its buttons in
// order and which of them Enter and Escape give. The window builds the box from it; the words
// themselves are decided here, where no widget is known. Every text is shown as written,
// never as markup.
class BoxWords
{
public:
    // The same values as the window's message box icons.
    enum class Icon { NoIcon = 0, Information = 1, Warning = 2, Critical = 3, Question = 4 };
    // Accept goes on, Reject leaves things as they are, Destructive ends something.
    enum class Role { Accept, Reject, Destructive };
    struct Button
    {
        QString text;
        Role role = Role::Accept;
    };

    // A list below the text: a heading and its items, one item a line. The box shows all of
    // it, scrollable, and never breaks an item inside (a name or a version stays whole).
    struct ListSection
    {
        QString heading;
        QStringList items;
    };

    Icon icon = Icon::NoIcon;
    QString title;
    QString text;
    QString informativeText;
    QList<ListSection> list;
    // None: the box has the one OK button.
    QList<Button> buttons;
    // Indexes into buttons; -1 leaves the choice to the box.
    int defaultButton = -1;
    int escapeButton = -1;
    // A box of its own, not over the window: about the process rather than the window's work.
    bool standsAlone = false;

    // No box at all.
    bool isEmpty() const { return title.isEmpty(); }
    bool hasList() const { return !list.isEmpty(); }

    static BoxWords information(const QString &title, const QString &text);
    static BoxWords warning(const QString &title, const QString &text);
    static BoxWords critical(const QString &title, const QString &text);
    // Adds a button and returns its index.
    int addButton(const QString &text, Role role);
};
