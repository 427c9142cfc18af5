/*
 * Holds one package command while a trial run is made of it, so that the trial and the real run
 * take their arguments from the same operation and names. begin() comes first and sets up the
 * state that the const methods read. read() turns the trial's output into a CommandPreview,
 * complete() adds to it what the tool's files tell, and answer() maps the chosen button to whether
 * the real run starts.
 */
#include "operationpreview.h"

#include "installeddependents.h"

void OperationPreview::begin(PackageTool::Operation operation, const QStringList &names, bool all,
                             const QList<PackageUpgrade> &known)
{
    m_operation = operation;
    m_names = names;
    m_all = all;
    m_known = known;
    // What an earlier command left here would otherwise name the wrong package in the question and
    // give its sizes to the room check.
    m_shownName.clear();
    m_knownSizes.clear();
}

QStringList OperationPreview::arguments(const PackageTool &tool) const
{
    return tool.previewArguments(m_operation, m_names);
}

QStringList OperationPreview::realArguments(const PackageTool &tool) const
{
    return tool.operationArguments(m_operation, m_names);
}

CommandPreview OperationPreview::read(const ToolOutput &run, bool crashed) const
{
    CommandPreview::Command command = CommandPreview::Command::Install;
    switch (m_operation) {
    case PackageTool::Operation::Install:
        break;
    case PackageTool::Operation::Remove:
        command = CommandPreview::Command::Remove;
        break;
    case PackageTool::Operation::Upgrade:
        command = CommandPreview::Command::Upgrade;
        break;
    }
    QStringList errorLines = run.errorLines;
    int exitCode = run.exitCode;
    if (crashed) {
        errorLines << QStringLiteral("The package tool crashed.");
        // A crashed run must not pass as a success: exit code 0 becomes 1, while another code,
        // such as 139, stays.
        exitCode = exitCode != 0 ? exitCode : 1;
    }
    // The question names what the user chose: one package, or every package for an upgrade
    // of all, whatever names the tool was given for it.
    const QString named = m_all                    ? QString()
                          : !m_shownName.isEmpty() ? m_shownName
                                                   : m_names.join(QStringLiteral(", "));
    return CommandPreview(command, named, run.lines, errorLines, exitCode, m_known);
}

OperationPreview::Answer OperationPreview::answer(const CommandPreview &trial, int chosenButton)
{
    // These two outcomes are settled before the button counts, so no choice can start a real run
    // after them.
    if (trial.outcome() == CommandPreview::Outcome::NothingToDo)
        return Answer::NothingToDo;
    if (trial.outcome() == CommandPreview::Outcome::Refused)
        return Answer::Refused;
    const BoxWords question = trial.question();
    // An index outside the buttons, -1 included, gives Cancel, and so does a button whose role is
    // not Accept.
    const bool goOn = chosenButton >= 0 && chosenButton < question.buttons.size() &&
                      question.buttons.at(chosenButton).role == BoxWords::Role::Accept;
    return goOn ? Answer::GoOn : Answer::Cancel;
}

QString OperationPreview::cancelledLine()
{
    return QStringLiteral("Cancelled: nothing was changed.");
}

QString OperationPreview::refusedLine(const CommandPreview &trial)
{
    return trial.refusalText() + QStringLiteral(" Nothing was changed.");
}

RoomCheck OperationPreview::room(const CommandPreview &trial, const PackageTool &tool) const
{
    if (trial.toInstall().isEmpty() && trial.upgrades().isEmpty())
        return RoomCheck();
    return RoomCheck::ofPlan(trial.toInstall(), trial.upgrades(), tool.packageListFiles(),
                             tool.statusFile(), m_knownSizes);
}

void OperationPreview::complete(CommandPreview &trial, const PackageTool &tool) const
{
    // A refusal over dependents ends here, as nothing will be installed that needs room.
    if (trial.refusal().reason() == TrialRefusal::Reason::Dependents) {
        trial.setDependents(InstalledDependents::of(tool.statusFile(), trial.refusal().package()));
        return;
    }
    trial.setRoom(room(trial, tool));
}
