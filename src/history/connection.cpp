/*
 * Puts the dialect's placeholder for each ?, numbered from 1 in order of appearance.
 */
#include "history/connection.h"

std::string WithPlaceholders(const std::string& sql, const Dialect& dialect)
{
    std::string numbered;
    size_t count = 0;
    for (const char c : sql)
        numbered += c == '?' ? dialect.placeholder(++count) : std::string(1, c);
    return numbered;
}
