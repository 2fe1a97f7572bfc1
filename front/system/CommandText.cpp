// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/CommandText.h"

namespace {

// Joins arguments into one line in two styles of quoting, one for a POSIX shell and one for the
// Windows C runtime. Both leave an argument bare when it needs no quotes, and put one space
// between arguments. An empty argument becomes a pair of quotes, as it would vanish from the line
// otherwise.
bool isPlainWord(const std::string &argument)
{
    if (argument.empty())
        return false;
    for (const char c : argument) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
                           || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '/'
                           || c == ':' || c == ',' || c == '=' || c == '+' || c == '@' || c == '%';
        if (!plain)
            return false;
    }
    return true;
}

std::string shellQuoted(const std::string &argument)
{
    if (isPlainWord(argument))
        return argument;
    std::string quoted = "\"";
    for (const char c : argument) {
        // These four keep their meaning inside double quotes, so a$b has to come out as "a\$b".
        if (c == '"' || c == '\\' || c == '$' || c == '`')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// The rules of CommandLineToArgvW and the Microsoft C runtime: backslashes
// are literal unless they come before a double quote, where they escape.
std::string windowsQuoted(const std::string &argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
        return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n backslashes become 2n + 1, the last one escaping the quote: a\"b comes
        // out as "a\\\"b".
        if (c == '"')
            quoted.append(backslashes * 2 + 1, '\\');
        else
            quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

}  // namespace

std::string readableCommand(const std::vector<std::string> &arguments)
{
    std::string line;
    for (const std::string &argument : arguments) {
        if (!line.empty())
            line += ' ';
        line += shellQuoted(argument);
    }
    return line;
}

std::string windowsCommandLine(const std::vector<std::string> &arguments)
{
    std::string line;
    for (const std::string &argument : arguments) {
        if (!line.empty())
            line += ' ';
        line += windowsQuoted(argument);
    }
    return line;
}
