#include "export/markdown_cell.h"

std::string MarkdownCell(const std::string& text)
{
    // A renderer passes HTML in the text through: markup in a folder's
    // name is written as the characters it is made of.
    std::string escaped;
    for (char c : text) {
        if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else if (c == '&')
            escaped += "&amp;";
        else
            escaped += std::string(c == '|' ? "\\" : "") + c;
    }
    return escaped;
}
