/*
 * Matches one trimmed line against the refusal and no-change phrases, with "Nothing to be done"
 * itself excluded.
 */
#include "operationverdict.h"
#include "toolphrases.h"

bool OperationVerdict::saysNothingWasDone(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed != QLatin1String("Nothing to be done") &&
           (!ToolPhrases::refusalLines({trimmed}).isEmpty() ||
            !ToolPhrases::nothingChangedLines({trimmed}).isEmpty());
}
