/*
 * Arms the window's box watcher with a handler for dialogs that are no message box. When one
 * opens, the handler copies what the chooser shows into SEEN and then taps a row or Close, so the
 * call has to come before the action that opens the chooser. SEEN is held by reference and must
 * outlive the dialog.
 */
#include "chooseranswer.h"
#include "appfixture.h"
#include "choosersheet.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

void answerChooser(AppFixture &app, ChooserSeen &seen, const QString &row)
{
    app.boxes.onDialog([&seen, row](QDialog *dialog) {
        auto *sheet = qobject_cast<ChooserSheet *>(dialog);
        if (!sheet) {
            dialog->reject();
            return;
        }
        seen.seen = true;
        seen.title = sheet->windowTitle();
        QListWidget *list = sheet->list();
        seen.current = list->currentRow();
        for (int index = 0; index < list->count(); ++index)
            seen.rows << list->item(index)->text();
        if (sheet->emptyLabel()->isVisible())
            seen.empty = sheet->emptyLabel()->text();
        if (list->count() > 0)
            seen.rowHeight = list->visualItemRect(list->item(0)).height();
        int wanted = row.isEmpty() ? -1 : int(seen.rows.indexOf(row));
        // The prefix is tried when no row reads exactly ROW: with the rows "foo-dev" and "foo",
        // asking for "foo" gives index 1, not 0.
        for (int index = 0; wanted < 0 && !row.isEmpty() && index < seen.rows.size(); ++index) {
            if (seen.rows.at(index).startsWith(row))
                wanted = index;
        }
        if (wanted < 0) {
            QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
            return;
        }
        list->scrollToItem(list->item(wanted));
        // The next dialogs are the boxes, answered as usual.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(wanted)).center());
    });
}
