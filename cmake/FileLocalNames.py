#!/usr/bin/env python3
"""Finds names that two sources of one target would bring into one batch.

A batch (cmake/UnityBuild.cmake) compiles a few sources of a target as one file, so what each
source keeps to itself meets what the sources before it in the batch declare: two file-local
names of one name (an anonymous namespace's, a static function's, a namespace-scope
constant's), two definitions of a type or an inline function, a file-local name and a global
one that a header of the other source declares, a namespace's names that a using-directive or
a call with an argument of a global type (QString) puts beside global ones, a macro left
defined. Which sources share a batch follows their order and the batch size, so a source
added, removed or renamed moves others into new batches: this finds every such pair of a
target, whichever batch each is in now.

    FileLocalNames.py MANIFEST ROOT  MANIFEST has a line "target|source" for every batched
                                     source; exits 1 and names the files of every clash
    FileLocalNames.py --list FILE    prints the names FILE declares at namespace scope
"""

import collections
import glob
import os
import re
import sys

KEYWORDS = {
    "alignas", "alignof", "auto", "bool", "break", "case", "catch", "char", "char8_t",
    "char16_t", "char32_t", "class", "co_await", "co_return", "co_yield", "concept", "const",
    "consteval", "constexpr", "constinit", "const_cast", "continue", "decltype", "default",
    "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern",
    "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable",
    "namespace", "new", "noexcept", "nullptr", "operator", "private", "protected", "public",
    "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof",
    "static", "static_assert", "static_cast", "struct", "switch", "template", "this",
    "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union",
    "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "final",
    "override",
}

LEXEME = re.compile(r"""
    (?P<comment>//[^\n]*|/\*.*?(?:\*/|\Z))
  | (?P<directive>^[ \t]*\#(?:[^\n\\]|\\.|\\\n)*)
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delimiter>[^()\\ \n]{0,16})\(.*?\)(?P=delimiter)")
  | (?P<string>(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*")
  | (?P<id>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<number>\.?[0-9](?:[eEpP][+-]|[A-Za-z0-9_.']|'(?=[0-9A-Fa-f]))*)
  | (?P<char>(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*')
  | (?P<punct>::|->|<<=|>>=|<<|>>|<=|>=|==|!=|&&|\|\||\+\+|--|[-+*/%&|^!~=<>?:;,.(){}\[\]\#@$\\])
""", re.VERBOSE | re.MULTILINE | re.DOTALL)


def lex(text):
    """The tokens of a source outside comments and preprocessor lines, each string literal as
    '""' and each character literal as "''", with their lines; and its directives, with
    continuations joined."""
    toks = []
    directives = []
    line = 1
    last = 0
    for m in LEXEME.finditer(text):
        line += text.count("\n", last, m.start())
        last = m.start()
        kind = m.lastgroup
        if kind == "delimiter":
            kind = "raw"
        if kind == "comment":
            continue
        if kind == "directive":
            directives.append((line, m.group(0).replace("\\\n", " ")))
        elif kind in ("raw", "string"):
            toks.append(('""', line))
        elif kind == "char":
            toks.append(("''", line))
        else:
            toks.append((m.group(0), line))
    return toks, directives


class Declared:
    """A name declared at namespace scope."""

    def __init__(self, name, line, kind, local, path, detail="", defined=True):
        self.name = name
        self.line = line
        self.kind = kind
        self.local = local  # file-local: another source's batch neighbours meet it
        self.path = path  # the named namespaces around it
        self.detail = detail  # an alias's type
        # A definition that two translation units may each hold, but one may not hold twice
        # (a type, an alias, an inline or template function, an inline variable).
        self.defined = defined


class Scanner:
    """Walks the declarations at namespace scope. A name is file-local when it is declared in
    an anonymous namespace, or at namespace scope with static, or is a namespace-scope const
    or constexpr variable that is neither extern nor inline."""

    def __init__(self, toks):
        self.toks = toks
        self.i = 0
        self.names = []
        self.using = []  # (namespace, line) of each using-directive at file scope

    def peek(self, k=0):
        j = self.i + k
        return self.toks[j][0] if j < len(self.toks) else None

    def skip_balanced(self):
        """At an opening bracket: moves past its partner."""
        depth = 0
        while self.i < len(self.toks):
            t = self.peek()
            if t in ("(", "[", "{"):
                depth += 1
            elif t in (")", "]", "}"):
                depth -= 1
                if depth == 0:
                    self.i += 1
                    return
            self.i += 1

    def skip_angles(self):
        """At '<' after template: moves past the matching '>'."""
        depth = 0
        while self.i < len(self.toks):
            t = self.peek()
            if t in ("(", "[", "{"):
                self.skip_balanced()
                continue
            if t == "<":
                depth += 1
            elif t == ">":
                depth -= 1
            elif t == ">>":
                depth -= 2
            self.i += 1
            if depth <= 0:
                return

    def record(self, name, line, kind, local, detail="", defined=True):
        if name and re.match(r"[A-Za-z_]\w*$", name) and name not in KEYWORDS:
            self.names.append(Declared(name, line, kind, local, self.path, detail, defined))

    def scan(self):
        self.path = ()
        self.scope(local=False)
        return self.names

    def scope(self, local):
        """Declarations until the closing brace of this scope (or the end)."""
        while self.i < len(self.toks):
            t = self.peek()
            if t == "}":
                self.i += 1
                return
            if t == ";":
                self.i += 1
                continue
            if t == "namespace":
                self.namespace(local)
                continue
            if t == "extern" and self.peek(1) == '""' and self.peek(2) == "{":
                self.i += 3
                self.scope(local)
                continue
            self.declaration(local)

    def namespace(self, local):
        self.i += 1
        names = []
        while self.peek() not in ("{", ";", "=", None):
            if self.peek() not in ("::", "inline"):
                names.append(self.peek())
            self.i += 1
        if self.peek() == "=":
            line = self.toks[self.i][1]
            while self.peek() not in (";", None):
                self.i += 1
            self.record(names[-1] if names else None, line, "namespace alias", local)
            return
        if self.peek() == "{":
            self.i += 1
            outer = self.path
            self.path = outer + tuple(names)
            self.scope(local or not names)
            self.path = outer
        else:
            self.i += 1

    def declaration(self, local):
        """One declaration at namespace scope, up to its ';' or the end of its body."""
        start = self.i
        toks = []
        self.templated = False
        self.body = False
        first_paren = None
        assigned = False
        kind_keyword = None
        while self.i < len(self.toks):
            t, line = self.toks[self.i]
            if t == ";":
                self.i += 1
                break
            if t == "}":
                # The scope's end: the caller takes it.
                break
            if t == "namespace" and toks and toks[-1][0] != "using":
                break
            if t == "template" and not toks:
                self.templated = True
                self.i += 1
                if self.peek() == "<":
                    self.skip_angles()
                continue
            if t == "[" and self.peek(1) == "[" and not assigned:
                self.skip_balanced()
                continue
            if t == "(":
                if first_paren is None and not assigned:
                    first_paren = len(toks)
                toks.append((t, line))
                self.skip_balanced()
                toks.append((")", line))
                continue
            if t == "[":
                toks.append((t, line))
                self.skip_balanced()
                toks.append(("]", line))
                continue
            if t == "=" and first_paren is None and not assigned:
                assigned = True
                toks.append((t, line))
                self.i += 1
                continue
            if t in ("struct", "class", "union", "enum") and not assigned and first_paren is None \
                    and kind_keyword is None:
                kind_keyword = t
            if t == "{":
                if assigned:
                    self.skip_balanced()
                    toks.append(("{}", line))
                    continue
                if kind_keyword is not None and kind_keyword != "done" and first_paren is None:
                    self.type_body(toks, kind_keyword, local)
                    kind_keyword = "done"
                    continue
                if first_paren is not None:
                    self.skip_balanced()
                    self.body = True
                    break
                # A variable initialised by braces.
                toks.append(("{", line))
                self.skip_balanced()
                toks.append(("}", line))
                continue
            toks.append((t, line))
            self.i += 1
        if self.i == start:
            self.i += 1
            return
        self.classify(toks, local)

    def type_body(self, toks, keyword, local):
        """At the '{' of a struct, class, union or enum: records the type (and an unscoped
        enum's enumerators) and moves past its body."""
        words = [t for t, _ in toks]
        line = toks[-1][1] if toks else self.toks[self.i][1]
        at = words.index(keyword)
        scoped = keyword == "enum" and at + 1 < len(words) and words[at + 1] in ("class", "struct")
        name = self.type_name(words[at + 1:])
        self.record(name, line, "type", local)
        body_start = self.i
        self.skip_balanced()
        if keyword == "enum" and not scoped:
            expect = True
            depth = 0
            for t, tline in self.toks[body_start + 1:self.i - 1]:
                if t in ("(", "{", "[", "<"):
                    depth += 1
                elif t in (")", "}", "]", ">"):
                    depth -= 1
                elif t == "," and depth == 0:
                    expect = True
                    continue
                if expect and depth == 0 and re.match(r"[A-Za-z_]\w*$", t):
                    self.record(t, tline, "enumerator", local)
                    expect = False
                elif depth == 0 and t == "=":
                    expect = False
        toks.append(("{}", line))

    @staticmethod
    def type_name(words):
        for t in words:
            if t in (":", "final", "{}"):
                return None
            if re.match(r"[A-Za-z_]\w*$", t) and t not in KEYWORDS and not t.isupper():
                return t
        return None

    def classify(self, toks, local):
        words = [t for t, _ in toks]
        if not words:
            return
        first = words[0]
        if first == "using":
            if len(words) >= 3 and words[2] == "=" and words[1] != "namespace":
                self.record(words[1], toks[1][1], "alias", local, " ".join(words[3:]))
            elif len(words) >= 2 and words[1] == "namespace" and not self.path and not local:
                self.using.append(("".join(words[2:]).lstrip(":"), toks[0][1]))
            return
        if first == "typedef":
            names = [t for t in words if re.match(r"[A-Za-z_]\w*$", t) and t not in KEYWORDS]
            if names:
                self.record(names[-1], toks[-1][1], "alias", local, " ".join(words[1:-1]))
            return
        if first in ("static_assert", "friend", "export", "asm"):
            return
        if re.match(r"[A-Z][A-Z0-9_]*$", first) and len(words) > 1 and words[1] == "(":
            # A macro's call at namespace scope (TEST_F, Q_LOGGING_CATEGORY, ...).
            return
        static = "static" in words
        keywords = [w for w in words[:3] if w in ("struct", "class", "union", "enum")]
        if "{}" in words and any(w in ("struct", "class", "union", "enum") for w in words):
            # A type's definition; a declarator after it is a variable.
            after = words[words.index("{}") + 1:]
            names = [w for w in after if re.match(r"[A-Za-z_]\w*$", w) and w not in KEYWORDS]
            if names:
                self.record(names[0], toks[-1][1], "variable", local or static)
            return
        if keywords and "(" not in words and "=" not in words:
            # A type's declaration (class Row;), or an opaque enum.
            at = words.index(keywords[0])
            self.record(self.type_name(words[at + 1:]), toks[-1][1], "type", local, defined=False)
            return
        # The declared name: before the first top-level '(' (a function, or direct
        # initialisation), else before '=', '{', '[' or the end.
        cut = len(words)
        angles = 0
        for k, w in enumerate(words):
            if w == "<":
                angles += 1
            elif w == ">":
                angles -= 1
            elif w == ">>":
                angles -= 2
            elif angles <= 0 and w in ("=", "{", "(", "[", ":", ","):
                cut = k
                break
        head = words[:cut]
        if not head:
            return
        if len(head) >= 2 and head[-2] == "::":
            return  # a member's or another namespace's definition
        if "operator" in head:
            return
        name = head[-1]
        if cut < len(words) and words[cut] == "(":
            # Defined: with a body, and inline or a template (one that is neither is defined once
            # in a program, or the link fails).
            self.record(name, toks[cut][1], "function", local or static,
                        defined=self.body and ("inline" in head or "constexpr" in head or self.templated))
            return
        # A namespace-scope const variable has internal linkage unless extern or inline.
        internal = local or static
        if not internal and "extern" not in head and "inline" not in head:
            if "constexpr" in head:
                internal = True
            elif "const" in head:
                stars = [k for k, w in enumerate(head) if w in ("*", "&", "&&")]
                internal = not stars or "const" in head[stars[-1]:]
        self.record(name, toks[cut - 1][1], "variable", internal,
                    defined="inline" in head or self.templated)


# System headers whose macros (X11's None, Bool and Status) or names (GLib's signals) break
# the Qt headers of a source after them, or are broken by them.
MACRO_HEADERS = re.compile(r"(X11/|xdo\.h|glib|gio/|gobject/|atspi/|libsecret/)")


INCLUDE = re.compile(r'\s*#\s*include\s*([<"])([^>"]+)[>"]')


class File:
    """What a source or header brings into a batch: the names it declares at namespace scope,
    the macros it defines, the identifiers it uses and the headers it includes."""

    def __init__(self, path):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        toks, directives = lex(text)
        self.path = path
        scanner = Scanner(toks)
        self.names = scanner.scan()
        self.using = scanner.using
        self.identifiers = {t for t, _ in toks if t[0].isalpha() or t[0] == "_"}
        # Those named without a qualifier, which ordinary and argument-dependent lookup look up
        # (its own declarations of them left out).
        counts = collections.Counter(t for k, (t, _) in enumerate(toks)
                                     if (t[0].isalpha() or t[0] == "_")
                                     and (k == 0 or toks[k - 1][0] not in ("::", ".", "->")))
        counts.subtract(d.name for d in self.names)
        self.unqualified = {name for name, count in counts.items() if count > 0}
        self.quoted = []
        self.system = []
        self.defined = {}  # every macro it defines
        self.macros = {}  # those still defined at its end, which reach every later source of a batch
        for line, directive in directives:
            m = INCLUDE.match(directive)
            if m:
                (self.system if m.group(1) == "<" else self.quoted).append(m.group(2))
                continue
            m = re.match(r"\s*#\s*define\s+([A-Za-z_]\w*)", directive)
            if m:
                self.defined.setdefault(m.group(1), line)
                self.macros[m.group(1)] = line
                continue
            m = re.match(r"\s*#\s*undef\s+([A-Za-z_]\w*)", directive)
            if m:
                self.macros.pop(m.group(1), None)
                continue
            self.identifiers.update(re.findall(r"[A-Za-z_]\w*", directive))

    def file_local(self):
        """{name: declaration}, the first of each file-local name."""
        found = {}
        for d in self.names:
            if d.local:
                found.setdefault(d.name, d)
        return found

    def batch_names(self):
        """{name: declaration} of what a batch may hold once: file-local names, and the types,
        aliases and inline definitions of the source's namespaces."""
        found = self.file_local()
        for d in self.names:
            if not d.local and d.defined:
                found.setdefault(d.name, d)
        return found


class Headers:
    """The project's headers by name, each read once."""

    def __init__(self, root):
        self.by_name = {}
        self.files = {}
        self.closures = {}
        for path in sorted(glob.glob(os.path.join(root, "**", "*.h"), recursive=True)):
            if os.path.relpath(path, root).startswith("build"):
                continue  # the build folders' generated headers
            self.by_name.setdefault(os.path.basename(path), []).append(path)

    def file(self, path):
        if path not in self.files:
            self.files[path] = File(path)
        return self.files[path]

    def resolve(self, includer, name):
        beside = os.path.normpath(os.path.join(os.path.dirname(includer), name))
        if os.path.isfile(beside):
            return beside
        candidates = [p for p in self.by_name.get(os.path.basename(name), []) if p.endswith("/" + name)]
        return candidates[0] if candidates else None

    def closure(self, file):
        """The project headers a file includes, itself or through them, in the order met."""
        if file.path in self.closures:
            return self.closures[file.path]
        result = {}
        pending = [(file.path, name) for name in file.quoted]
        while pending:
            includer, name = pending.pop(0)
            path = self.resolve(includer, name)
            if not path or path in result:
                continue
            result[path] = None
            pending.extend((path, n) for n in self.file(path).quoted)
        self.closures[file.path] = list(result)
        return self.closures[file.path]

    def macro_header(self, file):
        """(system header, the project header that brings it) for the first macro-defining
        system header a file reaches, or None."""
        for name in file.system:
            if MACRO_HEADERS.match(name):
                return name, None
        for path in self.closure(file):
            for name in self.file(path).system:
                if MACRO_HEADERS.match(name):
                    return name, os.path.basename(path)
        return None


def check(manifest, root):
    by_target = {}
    with open(manifest, encoding="utf-8") as f:
        for entry in f:
            entry = entry.rstrip("\n")
            if not entry:
                continue
            target, source = entry.split("|", 1)
            if not os.path.isfile(source):
                print(f"{source} of {target} is gone: configure the build folder again")
                return 1
            by_target.setdefault(target, []).append(source)
    headers = Headers(root)
    cache = {}
    faults = 0

    def shown(path):
        return os.path.relpath(path, root)

    def report(text):
        nonlocal faults
        faults += 1
        print(text)

    for target in sorted(by_target):
        sources = []
        for path in by_target[target]:
            if path not in cache:
                cache[path] = File(path)
            sources.append(cache[path])
        # Two sources' file-local names.
        seen = {}
        for source in sources:
            for name, d in source.batch_names().items():
                seen.setdefault(name, {})[source.path] = d
        for name in sorted(seen):
            where = seen[name]
            if len(where) < 2:
                continue
            # One alias of one type in both is no clash, nor are two definitions in namespaces
            # of their own.
            if {d.kind for d in where.values()} == {"alias"} and len({d.detail for d in where.values()}) == 1:
                continue
            decls = list(where.values())
            if not any(a.local or b.local or a.path == b.path
                       for k, a in enumerate(decls) for b in decls[k + 1:]):
                continue
            places = ", ".join(f"{shown(path)}:{d.line} ({d.kind})" for path, d in sorted(where.items()))
            report(f"{target}: '{name}' is defined in {places}")
        # What a source looks up at file scope may find more in a batch: the global names that
        # the headers of another source declare (and that source itself), and the names of a
        # namespace whose using-directive another source holds, which reaches every source after
        # it. They meet a source's file-local names, the names of the namespaces it brings in
        # itself, and its namespaces' functions, which a call with a global type (QString)
        # finds beside the global ones.
        def nominated(source):
            files = [headers.file(p) for p in headers.closure(source)] + [source]
            spaces = {tuple(ns.split("::")) for ns, _ in source.using}
            return [(f, d) for f in files for d in f.names if d.path in spaces and not d.local]

        own = {}
        foreign = {}
        scoped = {}
        for source in sources:
            closure = set(headers.closure(source))
            spaces = {()} | {tuple(ns.split("::")) for ns, _ in source.using}
            scoped[source.path] = {d.name for path in closure for d in headers.file(path).names if d.path in spaces} \
                | {d.name for d in source.names if d.path in spaces or d.local}
            mine = {}
            for name, d in source.file_local().items():
                if d.path == () or d.kind == "function":
                    mine.setdefault(name, (source, d))
            for f, d in nominated(source):
                mine.setdefault(d.name, (f, d))
            # (A source that sees a global function of the name alone already resolves its calls
            # among both.)
            seen_global = {d.name for path in headers.closure(source) for d in headers.file(path).names
                           if d.path == () and not d.local} | {d.name for d in source.names if d.path == ()}
            for path in headers.closure(source):
                for d in headers.file(path).names:
                    if d.path and d.kind == "function" and not d.local and d.name not in seen_global:
                        mine.setdefault(d.name, (headers.file(path), d))
            own[source.path] = ({n: v for n, v in mine.items() if n in source.unqualified}, closure)
            theirs = {}
            for path in headers.closure(source):
                for d in headers.file(path).names:
                    if d.path == () and not d.local:
                        theirs.setdefault(d.name, (headers.file(path), d, False))
            for d in source.names:
                if d.path == () and not d.local:
                    theirs.setdefault(d.name, (source, d, False))
            for f, d in nominated(source):
                theirs[d.name] = (f, d, True)
            foreign[source.path] = theirs
        for source in sources:
            mine, closure = own[source.path]
            reported = set()
            spaces = {tuple(ns.split("::")) for ns, _ in source.using}
            for other in sources:
                if other is source:
                    continue
                # Another source's using-directive reaches what this one names at namespace scope
                # (a member or a local of the name would hide it).
                for name, (g, e, through_using) in sorted(foreign[other.path].items()):
                    if not through_using or name in mine or name in reported or e.path in spaces:
                        continue
                    if name in source.unqualified and name in scoped[source.path]:
                        reported.add(name)
                        report(f"{target}: '{name}', which {shown(source.path)} names, meets {shown(g.path)}:{e.line} "
                               f"({e.kind}) through the using namespace {'::'.join(e.path)} of {shown(other.path)}")
                for name, (f, d) in sorted(mine.items()):
                    found = foreign[other.path].get(name)
                    if name in reported or not found:
                        continue
                    g, e, through_using = found
                    # A declaration of the same namespace is the same function, or one more of its
                    # overloads.
                    if (d.path and e.path == d.path) or (g.path in closure and not through_using):
                        continue
                    reported.add(name)
                    how = f" (through its using namespace {'::'.join(e.path)})" if through_using else ""
                    if f is source:
                        mine_text = f"is file-local in {shown(f.path)}:{d.line} ({d.kind}) and"
                    else:
                        mine_text = f"of {shown(f.path)}:{d.line} ({d.kind}), which {shown(source.path)} names unqualified,"
                    report(f"{target}: '{name}' {mine_text} meets {shown(g.path)}:{e.line} ({e.kind}), "
                           f"which {shown(other.path)} brings{how}")
        for source in sources:
            for macro, line in sorted(source.macros.items()):
                users = [shown(other.path) for other in sources
                         if other is not source and macro in other.identifiers]
                if users:
                    report(f"{target}: {shown(source.path)}:{line} leaves the macro {macro} defined, which "
                           f"{', '.join(users)} name{'s' if len(users) == 1 else ''}: #undef it at the file's end")
            found = headers.macro_header(source)
            if found:
                header, through = found
                report(f"{target}: {shown(source.path)} includes <{header}>"
                       + (f" (through \"{through}\")" if through else "")
                       + ", whose macros meet the Qt headers of a batch, yet is batched: reconfigure, "
                       "and cmake/UnityBuild.cmake compiles it alone")
    if faults:
        print(f"{faults} clashes between sources that may share a batch (which sources do follows their "
              "order among the target's sources and the batch size): rename a file-local name so that it "
              "says its file, keep a definition both need in one header, #undef a macro at the end of "
              "its file")
        return 1
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--list":
        source = File(argv[2])
        for d in source.names:
            where = "::".join(d.path)
            print(f"{d.line}: {where + '::' if where else ''}{d.name} ({'file-local ' if d.local else ''}{d.kind}"
                  f"{': ' + d.detail if d.detail else ''})")
        for name, line in source.macros.items():
            print(f"{line}: {name} (macro)")
        return 0
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    return check(argv[1], os.path.abspath(argv[2]))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
