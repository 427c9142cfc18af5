#include "operationverdict.h"
#include "classicipkg.h"

bool OperationVerdict::saysNothingWasDone(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed != QLatin1String("Nothing to be done") &&
           (!ClassicIpkg::refusalLines({trimmed}).isEmpty() ||
            !ClassicIpkg::nothingChangedLines({trimmed}).isEmpty());
}
