// Newick writer and reader, side by side so that the two keep to one format.
#include "newick.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sim {
namespace {

// Children come before the name and length of their parent, as Newick orders them. Names go out
// without quotes, so a name must hold no blanks or Newick punctuation if it is to be read back
// unchanged.
void WriteSubtree(const Tree& tree, int node, std::string& out) {
    const TreeNode& here = tree.nodes[node];
    if (!here.children.empty()) {
        out += '(';
        for (std::size_t k = 0; k < here.children.size(); ++k) {
            if (k > 0) out += ',';
            WriteSubtree(tree, here.children[k], out);
        }
        out += ')';
    }
    out += here.name;
    // The root has no branch above it, so no length is written for it.
    if (node != tree.root) {
        char length[32];
        std::snprintf(length, sizeof length, ":%.10g", here.length);
        out += length;
    }
}

// Recursive descent over one string: m_at is the next unread character, and each method moves it
// past what it has consumed.
class NewickParser {
  public:
    explicit NewickParser(const std::string& text) : m_text(text) {}

    // Blanks are skipped after each ';' so that trailing line breaks do not start another tree.
    // Text of blanks and comments alone gives an empty vector, not an error.
    std::vector<Tree> Trees() {
        std::vector<Tree> trees;
        SkipBlanks();
        while (m_at < m_text.size()) {
            Tree tree;
            tree.root = Subtree(tree, -1);
            SkipBlanks();
            if (!Take(';')) Fail("';' expected");
            trees.push_back(std::move(tree));
            SkipBlanks();
        }
        return trees;
    }

  private:
    // Appends the node before its children, so parents have lower indices than their children
    // here, unlike in MakeTree. It returns the index, because the recursion grows tree.nodes and a
    // reference held across it could dangle.
    int Subtree(Tree& tree, int parent) {
        const int node = static_cast<int>(tree.nodes.size());
        tree.nodes.push_back(TreeNode{});
        tree.nodes[node].parent = parent;
        SkipBlanks();
        if (Take('(')) {
            do {
                // Kept in a local first: the recursive call may move the nodes, so
                // tree.nodes[node] must be looked up after it returns.
                const int child = Subtree(tree, node);
                tree.nodes[node].children.push_back(child);
                SkipBlanks();
            } while (Take(','));
            if (!Take(')')) Fail("')' expected");
        }
        SkipBlanks();
        tree.nodes[node].name = Label();
        SkipBlanks();
        if (Take(':')) {
            SkipBlanks();
            // strtod reads straight from the text and stops at the first character that is no part
            // of a number; end equal to start means it found none.
            const char* start = m_text.c_str() + m_at;
            char* end = nullptr;
            tree.nodes[node].length = std::strtod(start, &end);
            if (end == start) Fail("branch length expected");
            m_at += static_cast<std::size_t>(end - start);
        }
        // Inner nodes may go unnamed, as in "(A,B);", but "(A,);" fails here at its empty second
        // leaf.
        if (tree.nodes[node].children.empty() && tree.nodes[node].name.empty()) {
            Fail("leaf without a name");
        }
        return node;
    }

    // Returns an empty string where no label stands, leaving the caller to decide whether that is
    // allowed.
    std::string Label() {
        std::string label;
        if (Take('\'')) {
            while (m_at < m_text.size()) {
                if (m_text[m_at] == '\'') {
                    // A doubled quote inside a quoted label stands for one quote: 'it''s' reads as
                    // it's.
                    if (m_at + 1 < m_text.size() && m_text[m_at + 1] == '\'') {
                        label += '\'';
                        m_at += 2;
                        continue;
                    }
                    ++m_at;
                    return label;
                }
                label += m_text[m_at++];
            }
            Fail("unterminated quoted label");
        }
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            // An opening bracket ends the label too, so that SkipBlanks can drop the comment that
            // follows.
            if (c == '(' || c == ')' || c == ',' || c == ':' || c == ';' || c == '[' ||
                std::isspace(static_cast<unsigned char>(c))) {
                break;
            }
            // Kept as written (underscores too), so labels compare equal to the matrix names.
            label += c;
            ++m_at;
        }
        return label;
    }

    // Comments count as blanks. They do not nest: the first closing bracket ends one.
    void SkipBlanks() {
        while (m_at < m_text.size()) {
            if (std::isspace(static_cast<unsigned char>(m_text[m_at]))) {
                ++m_at;
            } else if (m_text[m_at] == '[') {
                const std::size_t close = m_text.find(']', m_at);
                if (close == std::string::npos) Fail("unterminated comment");
                m_at = close + 1;
            } else {
                break;
            }
        }
    }

    // Consumes the character just when it matches, so callers can test for optional tokens without
    // losing their place.
    bool Take(char c) {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("Newick: " + what + " at character " + std::to_string(m_at));
    }

    // Held by reference, so the text must outlive the parser.
    const std::string& m_text;
    std::size_t m_at = 0;
};

}  // namespace

std::string WriteNewick(const Tree& tree) {
    std::string out;
    WriteSubtree(tree, tree.root, out);
    return out + ";";
}

std::vector<Tree> ParseNewickTrees(const std::string& text) { return NewickParser(text).Trees(); }

std::vector<Tree> ReadNewickFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    // An empty file leaves the text empty and so yields no trees, without an exception.
    text << in.rdbuf();
    return ParseNewickTrees(text.str());
}

}  // namespace sim
