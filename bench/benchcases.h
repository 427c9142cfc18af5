#pragma once

#include <QMap>
#include <QString>

// The measurements, each run in a process of its own so that peak memory figures never mix.
// A case writes its figures as "RESULT key=value ..." lines on standard output, read by
// BenchRunner. Arguments come as "key=value" words; "who" is "crateman" or "anchor".
namespace BenchCases {

using Arguments = QMap<QString, QString>;

// Tool start to a filled, repainted list of `lines` entries, and peak memory.
int listLoad(const Arguments &arguments);
// Keystrokes in the search field until the list's viewport has repainted.
int keystrokes(const Arguments &arguments);
// Event-loop latency and peak memory during one run of a heavy tool.
int latency(const Arguments &arguments);
// A run of a heavy tool with F1 posted in the middle; the starting process times the end.
int quitDuringRun(const Arguments &arguments);

int run(const QString &name, const Arguments &arguments);

} // namespace BenchCases
