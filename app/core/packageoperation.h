#pragma once

// What a command does to the packages it names.
enum class PackageOperation { Install, Remove, Upgrade };
