/*
 * Builds a column of a search row, a row of three choices, the package list, the output pane and a
 * gap, then sets the texts and wires the signals. setupUi has to run before a member is used,
 * since the pointers have no value until then. It creates the widgets before it calls
 * retranslateUi, which writes to them, and connects last, so that building the form calls none of
 * the slots connected here.
 */
#pragma once

// The main window's form, in the shape of a generated form class: it builds the widget tree on
// a given window and owns nothing itself.

#include "packagelistview.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QVariant>
#include <QtGui/QFont>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

class Ui_MainWindow
{
public:
    QWidget *centralWidget;
    QVBoxLayout *verticalLayout;
    QHBoxLayout *horizontalLayout_2;
    QLineEdit *lineEdit_search;
    QPushButton *pushButton_clear_search;
    QHBoxLayout *horizontalLayout_3;
    QRadioButton *radioButton_show_all;
    QRadioButton *radioButton_show_installed;
    QRadioButton *radioButton_show_repositories;
    PackageListView *listWidget_main;
    QPlainTextEdit *plainTextEdit_output;
    QSpacerItem *verticalSpacer;

    void setupUi(QMainWindow *MainWindow)
    {
        if (MainWindow->objectName().isEmpty())
            MainWindow->setObjectName("MainWindow");
        MainWindow->resize(500, 600);
        // The starting size is also the smallest: the window can grow from 500 by 600 but not
        // shrink below it.
        MainWindow->setMinimumSize(QSize(500, 600));
        MainWindow->setMaximumSize(QSize(65535, 65535));
        MainWindow->setStyleSheet(QString::fromUtf8(""));
        centralWidget = new QWidget(MainWindow);
        centralWidget->setObjectName("centralWidget");
        verticalLayout = new QVBoxLayout(centralWidget);
        verticalLayout->setSpacing(6);
        verticalLayout->setContentsMargins(11, 11, 11, 11);
        verticalLayout->setObjectName("verticalLayout");
        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setSpacing(6);
        horizontalLayout_2->setObjectName("horizontalLayout_2");
        // Minus one leaves a side at its default, which is no margin for a layout nested in
        // another.
        horizontalLayout_2->setContentsMargins(-1, 0, -1, -1);
        QFont font;
        // Each widget below gets its own copy of this font. RunProgressBar repeats the size of 18
        // in textPointSize, so the two have to change together to match.
        font.setPointSize(18);
        lineEdit_search = new QLineEdit(centralWidget);
        lineEdit_search->setObjectName("lineEdit_search");
        lineEdit_search->setFont(font);

        horizontalLayout_2->addWidget(lineEdit_search);

        pushButton_clear_search = new QPushButton(centralWidget);
        pushButton_clear_search->setObjectName("pushButton_clear_search");
        pushButton_clear_search->setFont(font);

        horizontalLayout_2->addWidget(pushButton_clear_search);

        verticalLayout->addLayout(horizontalLayout_2);

        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setSpacing(6);
        horizontalLayout_3->setObjectName("horizontalLayout_3");
        horizontalLayout_3->setContentsMargins(-1, 0, -1, -1);
        // The three radio buttons share centralWidget as their parent, which makes them exclusive:
        // checking one unchecks the one before.
        radioButton_show_all = new QRadioButton(centralWidget);
        radioButton_show_all->setObjectName("radioButton_show_all");
        radioButton_show_all->setFont(font);
        // Checked before the connections are made, so this first choice reaches no slot.
        radioButton_show_all->setChecked(true);

        horizontalLayout_3->addWidget(radioButton_show_all);

        radioButton_show_installed = new QRadioButton(centralWidget);
        radioButton_show_installed->setObjectName("radioButton_show_installed");
        radioButton_show_installed->setFont(font);

        horizontalLayout_3->addWidget(radioButton_show_installed);

        radioButton_show_repositories = new QRadioButton(centralWidget);
        radioButton_show_repositories->setObjectName("radioButton_show_repositories");
        radioButton_show_repositories->setFont(font);

        horizontalLayout_3->addWidget(radioButton_show_repositories);

        verticalLayout->addLayout(horizontalLayout_3);

        listWidget_main = new PackageListView(centralWidget);
        listWidget_main->setObjectName("listWidget_main");
        listWidget_main->setFont(font);
        listWidget_main->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        listWidget_main->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        listWidget_main->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

        verticalLayout->addWidget(listWidget_main);

        plainTextEdit_output = new QPlainTextEdit(centralWidget);
        plainTextEdit_output->setObjectName("plainTextEdit_output");
        // Fixed holds the pane at its hinted height, so a taller window gives the extra height to
        // the rest of the column.
        QSizePolicy sizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        sizePolicy.setHorizontalStretch(0);
        sizePolicy.setVerticalStretch(0);
        sizePolicy.setHeightForWidth(plainTextEdit_output->sizePolicy().hasHeightForWidth());
        plainTextEdit_output->setSizePolicy(sizePolicy);
        plainTextEdit_output->setFont(font);
        plainTextEdit_output->setReadOnly(true);

        verticalLayout->addWidget(plainTextEdit_output);

        verticalSpacer = new QSpacerItem(20, 28, QSizePolicy::Minimum, QSizePolicy::Fixed);

        verticalLayout->addItem(verticalSpacer);

        MainWindow->setCentralWidget(centralWidget);

        retranslateUi(MainWindow);
        // The window is only known as a QMainWindow here, so the connections name its slots by
        // signature, as generated forms do.
        QObject::connect(lineEdit_search, SIGNAL(textChanged(QString)), MainWindow,
                         SLOT(lineEditSearch_text_changed(QString)));
        // Clearing a field that holds text makes it emit textChanged, so the window learns of it
        // through the connection above; an empty field emits nothing.
        QObject::connect(pushButton_clear_search, SIGNAL(clicked()), lineEdit_search,
                         SLOT(clear()));
        // One choice calls this slot twice: going from All to Installed sends false from the first
        // button and true from the second. The value alone does not say which button sent it.
        QObject::connect(radioButton_show_all, SIGNAL(toggled(bool)), MainWindow,
                         SLOT(radioButton_show_all_toggled(bool)));
        QObject::connect(radioButton_show_installed, SIGNAL(toggled(bool)), MainWindow,
                         SLOT(radioButton_show_all_toggled(bool)));
        QObject::connect(radioButton_show_repositories, SIGNAL(toggled(bool)), MainWindow,
                         SLOT(radioButton_show_all_toggled(bool)));

        // This finds slots named on_object_signal by the object names set above. The slots
        // connected by hand do not have that form, so they are not connected a second time.
        QMetaObject::connectSlotsByName(MainWindow);
    } // setupUi

    // Writes only texts and makes no connections, so it can be called again after a change of
    // language.
    void retranslateUi(QMainWindow *MainWindow)
    {
        MainWindow->setWindowTitle(
            QCoreApplication::translate("MainWindow", "MainWindow", nullptr));
#if QT_CONFIG(accessibility)
        // These three have no caption of their own for a screen reader to read; the buttons are
        // known by their text.
        lineEdit_search->setAccessibleName(
            QCoreApplication::translate("MainWindow", "Search packages", nullptr));
        listWidget_main->setAccessibleName(
            QCoreApplication::translate("MainWindow", "Packages", nullptr));
        plainTextEdit_output->setAccessibleName(
            QCoreApplication::translate("MainWindow", "Package tool output", nullptr));
#endif // QT_CONFIG(accessibility)
        pushButton_clear_search->setText(
            QCoreApplication::translate("MainWindow", "Clear", nullptr));
        radioButton_show_all->setText(
            QCoreApplication::translate("MainWindow", "All Packages", nullptr));
        radioButton_show_installed->setText(
            QCoreApplication::translate("MainWindow", "Installed Packages", nullptr));
        radioButton_show_repositories->setText(
            QCoreApplication::translate("MainWindow", "Package Sources", nullptr));
    } // retranslateUi
};

namespace Ui {
// Lets the form be called Ui::MainWindow beside the window class MainWindow; it adds nothing to
// its base.
class MainWindow : public Ui_MainWindow
{
};
} // namespace Ui
