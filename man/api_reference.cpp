// api_reference: makes the reference part of dosdiensten(3) from the public headers' comments, so
// that the page and the headers cannot say different things.
//
//   api_reference TEMPLATE OUTPUT VERSION HEADER...   the page: TEMPLATE with @REFERENCE@ and
//                                                     @VERSION@ filled in
//   api_reference --check HEADER...                   names every declaration without a comment
//
// A header is read as: its first comment block (the header's subject), then groups. A group is a
// comment block and the declarations right below it, up to a blank line or the next comment block.
// A struct or class shows with its members, inline bodies and private members left out; a function
// shows as its declaration. Preprocessor lines and static_asserts are no part of the reference.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Group {
    std::vector<std::string> comment; // its lines, without "// "
    std::vector<std::string> declarations;
    bool isType = false; // one struct, class or enum: shown as a block of code
    int line = 0;
};

struct Header {
    std::string name; // "console.h"
    std::vector<std::string> subject;
    std::vector<Group> groups;
};

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

bool IsComment(const std::string& line) {
    return StartsWith(Trim(line), "//");
}

std::string CommentText(const std::string& line) {
    std::string text = Trim(line).substr(2);
    return text.empty() || text[0] != ' ' ? text : text.substr(1);
}

// A code line with its trailing comment taken off into `comment`.
std::string CodeOf(const std::string& line, std::string* comment) {
    const size_t at = line.find("//");
    if (at == std::string::npos)
        return line;
    if (comment)
        *comment = CommentText(line.substr(at));
    return line.substr(0, at);
}

int Count(const std::string& text, char c) {
    int n = 0;
    for (char x : text)
        n += x == c;
    return n;
}

// A member function's declaration without its body or its constructor's initialiser list.
std::string WithoutBody(const std::string& declaration) {
    int depth = 0;
    size_t closed = std::string::npos;
    for (size_t i = 0; i < declaration.size(); ++i) {
        if (declaration[i] == '(')
            ++depth;
        if (declaration[i] == ')' && --depth == 0) {
            closed = i;
            break;
        }
    }
    if (closed == std::string::npos)
        return declaration;
    std::string rest = declaration.substr(closed + 1);
    const size_t end = rest.find_first_of(":{");
    rest = Trim(end == std::string::npos ? rest : rest.substr(0, end));
    return Trim(declaration.substr(0, closed + 1) + (rest.empty() ? "" : " " + rest)) + ";";
}

// The public members of a struct or class, one a line, bodies left out.
std::vector<std::string> Members(const std::vector<std::string>& lines) {
    const std::string front = Trim(lines.front());
    if (StartsWith(front, "enum"))
        return lines;
    std::vector<std::string> shown{lines.front()};
    bool isPublic = !StartsWith(front, "class ") && front.find("> class ") == std::string::npos;
    std::string pending;
    int depth = 0; // inside a member's body
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string code = CodeOf(lines[i], nullptr);
        const std::string trimmed = Trim(code);
        if (depth == 0 && (trimmed == "public:" || trimmed == "private:" || trimmed == "protected:")) {
            isPublic = trimmed == "public:";
            continue;
        }
        if (depth == 0 && !isPublic)
            continue;
        if (depth == 0 && pending.empty() && IsComment(lines[i])) {
            shown.push_back(lines[i]);
            continue;
        }
        if (depth == 0 && pending.empty() && (trimmed.empty() || StartsWith(trimmed, "static_assert")))
            continue;
        if (depth == 0) {
            pending += (pending.empty() ? "" : " ") + trimmed;
        }
        depth += Count(code, '{') - Count(code, '}');
        if (depth > 0)
            continue;
        if (pending.find('{') != std::string::npos)
            shown.push_back("    " + WithoutBody(pending));
        else if (!pending.empty() && pending.back() == ';')
            shown.push_back(lines[i].substr(0, lines[i].find_first_not_of(' ')) + Trim(lines[i]));
        else
            continue; // a declaration that goes on on the next line
        pending.clear();
    }
    shown.push_back(lines.back());
    return shown;
}

Header Read(const std::string& path) {
    Header header;
    header.name = path.substr(path.find_last_of('/') + 1);
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);

    size_t i = 0;
    auto skipBlank = [&] {
        while (i < lines.size() && Trim(lines[i]).empty())
            ++i;
    };
    while (i < lines.size() && (StartsWith(lines[i], "#") || Trim(lines[i]).empty()))
        ++i;
    while (i < lines.size() && IsComment(lines[i]))
        header.subject.push_back(CommentText(lines[i++]));

    Group group;
    auto finish = [&] {
        if (!group.declarations.empty())
            header.groups.push_back(group);
        group = Group();
    };
    while (i < lines.size()) {
        const std::string trimmed = Trim(lines[i]);
        if (trimmed.empty()) {
            finish();
            skipBlank();
            continue;
        }
        if (IsComment(lines[i])) {
            if (!group.declarations.empty())
                finish();
            group.comment.push_back(CommentText(lines[i++]));
            continue;
        }
        if (StartsWith(trimmed, "#") || StartsWith(trimmed, "static_assert")) {
            int depth = 0;
            do
                depth += Count(lines[i], '(') - Count(lines[i], ')');
            while (++i < lines.size() && depth > 0);
            continue;
        }
        if (StartsWith(trimmed, "namespace") || trimmed == "}" || StartsWith(trimmed, "} //")) {
            ++i;
            continue;
        }
        // A declaration: up to its ";" outside braces.
        std::vector<std::string> declaration;
        std::string trailing;
        int depth = 0;
        const int line = int(i) + 1;
        bool braces = false;
        do {
            const std::string code = CodeOf(lines[i], declaration.empty() ? &trailing : nullptr);
            depth += Count(code, '{') - Count(code, '}');
            braces = braces || code.find('{') != std::string::npos;
            declaration.push_back(lines[i]);
        } while (++i < lines.size() &&
                 (depth > 0 || Trim(CodeOf(declaration.back(), nullptr)).back() != ';'));
        const bool isType = braces && (StartsWith(trimmed, "struct") || StartsWith(trimmed, "class") ||
                                       StartsWith(trimmed, "enum") || StartsWith(trimmed, "template"));
        if (isType) {
            if (!group.declarations.empty())
                finish();
            group.isType = true;
            group.line = line;
            for (const std::string& member : Members(declaration))
                group.declarations.push_back(member);
            finish();
            continue;
        }
        std::string joined;
        for (const std::string& part : declaration)
            joined += (joined.empty() ? "" : " ") + Trim(CodeOf(part, nullptr));
        if (group.declarations.empty())
            group.line = line;
        group.declarations.push_back(joined);
        if (!trailing.empty())
            group.comment.push_back(trailing);
    }
    finish();
    return header;
}

// Text for a roff text line: backslashes escaped, a leading dot or quote kept from being a request;
// in code a hyphen is the minus sign that can be copied back into a program, and a double quote
// (extern "C") one that does not end the quoted argument of a macro.
std::string Roff(const std::string& text, bool code = false) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-' && code)
            out += "\\-";
        else if (c == '"' && code)
            out += "\\(dq";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out = "\\&" + out;
    return out;
}

std::string Paragraph(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += Roff(line) + "\n";
    return out;
}

std::string Reference(const std::vector<Header>& headers) {
    std::ostringstream out;
    for (const Header& header : headers) {
        out << ".SS " << header.name << "\n" << Paragraph(header.subject);
        for (const Group& group : header.groups) {
            if (group.isType) {
                out << ".PP\n" << Paragraph(group.comment) << ".PP\n.RS 4\n.EX\n";
                for (const std::string& line : group.declarations)
                    out << Roff(line, true) << "\n";
                out << ".EE\n.RE\n";
                continue;
            }
            for (size_t d = 0; d < group.declarations.size(); ++d)
                out << (d == 0 ? ".TP\n" : ".TQ\n") << ".B \"" << Roff(group.declarations[d], true) << "\"\n";
            out << Paragraph(group.comment);
        }
    }
    return out.str();
}

std::string Replace(std::string text, const std::string& mark, const std::string& by) {
    for (size_t at; (at = text.find(mark)) != std::string::npos;)
        text.replace(at, mark.size(), by);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const bool check = argc > 1 && std::string(argv[1]) == "--check";
    const int firstHeader = check ? 2 : 4;
    if (argc <= firstHeader) {
        std::cerr << "usage: api_reference TEMPLATE OUTPUT VERSION HEADER...\n"
                     "       api_reference --check HEADER...\n";
        return 2;
    }
    std::vector<Header> headers;
    for (int a = firstHeader; a < argc; ++a)
        headers.push_back(Read(argv[a]));

    if (check) {
        int missing = 0;
        for (const Header& header : headers) {
            if (header.subject.empty()) {
                std::cerr << header.name << ": no comment on the header's subject\n";
                ++missing;
            }
            for (const Group& group : header.groups)
                if (group.comment.empty()) {
                    std::cerr << header.name << ":" << group.line << ": no comment for "
                              << Trim(group.declarations.front()) << "\n";
                    ++missing;
                }
        }
        return missing == 0 ? 0 : 1;
    }

    std::ifstream in(argv[1]);
    std::stringstream page;
    page << in.rdbuf();
    std::ofstream(argv[2]) << Replace(Replace(page.str(), "@REFERENCE@\n", Reference(headers)), "@VERSION@",
                                      argv[3]);
    return 0;
}
