#!/usr/bin/env python3
"""Checks the app's text resources: book list, daily references, daily advice, reading plan and prayer purposes.

Usage:
    check-content.py [--resources DIR] [--max-passage N] [--strict] [BIBLE ...]

DIR defaults to the resources/text folder next to this script's folder. Each BIBLE is a whole Bible in OSIS
(<verse osisID="Gen.1.1">), Zefania XML (BIBLEBOOK/CHAPTER/VERS) or the app's own form (bible/book/chapter/verse);
the form is recognised from the root element. A BIBLE path that does not exist is reported and skipped, so the
same command runs on machines that lack one of them.

What is checked:
  - every file parses as XML and the queries the app runs find their entries;
  - books: 66 distinct names; daily references and advice: at least 367 entries; reading plan: at least 365
    passages; prayer purposes: at least 48 areas;
  - nothing repeats: references of days 1 to 366 (entry 0 is never shown and may repeat one), advice texts,
    passages, purpose areas;
  - every reference and passage has the right number of parts, a book name found in the book list, decimal
    chapter and verse numbers, first verse not after the last, a title, at most N verses (default 40);
  - in every BIBLE given, the chapter exists and each verse exists with text, at the position that equals its
    number (the app finds verses by position among the chapter's verses).

Where two Bibles are given, a verse whose texts look shifted against each other (different versification:
the lengths of the neighbouring verses match better one verse off) is reported as a warning; --strict makes
warnings count as errors.

The exit status is 0 when nothing is wrong, 1 when something is, 2 for wrong usage.
"""
import argparse
import math
import os
import re
import sys
import xml.etree.ElementTree as ET

OSIS_BOOKS = (
    "Gen Exod Lev Num Deut Josh Judg Ruth 1Sam 2Sam 1Kgs 2Kgs 1Chr 2Chr Ezra Neh Esth Job Ps Prov Eccl Song Isa "
    "Jer Lam Ezek Dan Hos Joel Amos Obad Jonah Mic Nah Hab Zeph Hag Zech Mal Matt Mark Luke John Acts Rom 1Cor "
    "2Cor Gal Eph Phil Col 1Thess 2Thess 1Tim 2Tim Titus Phlm Heb Jas 1Pet 2Pet 1John 2John 3John Jude Rev"
).split()
OSIS_NS = "{http://www.bibletechnologies.net/2003/OSIS/namespace}"

MIN_REFERENCES = 367
MIN_ADVICE = 367
MIN_PASSAGES = 365
MIN_PURPOSES = 48

PLAIN_NUMBER = re.compile(r"[0-9]+")
SPACED_NUMBER = re.compile(r"\s*([0-9]+)\s*")


def text_of(element):
    return "".join(element.itertext())


def squeeze(text):
    return " ".join(text.split())


class Bible:
    """Verses of one Bible: chapters[(book, chapter)] is the list of (number, text) in document order."""

    def __init__(self, name):
        self.name = name
        self.chapters = {}

    def chapter(self, book, chapter):
        return self.chapters.get((book, chapter))


def load_osis(path, root):
    bible = Bible(f"{os.path.basename(path)} (OSIS)")
    book_numbers = {name: i + 1 for i, name in enumerate(OSIS_BOOKS)}
    for verse in root.iter(OSIS_NS + "verse"):
        osis_id = verse.get("osisID")
        if not osis_id:
            if verse.get("sID"):
                raise ValueError("milestone verses (sID/eID) are not supported")
            continue
        # An osisID may list several verses ("Gen.1.1 Gen.1.2"); the first one names the element.
        parts = osis_id.split()[0].split(".")
        if len(parts) != 3 or parts[0] not in book_numbers:
            continue
        key = (book_numbers[parts[0]], int(parts[1]))
        bible.chapters.setdefault(key, []).append((int(parts[2]), squeeze(text_of(verse))))
    return bible


def load_zefania(path, root):
    bible = Bible(f"{os.path.basename(path)} (Zefania)")
    for book in root.iter("BIBLEBOOK"):
        number = int(book.get("bnumber", "0"))
        if not 1 <= number <= 66:
            continue
        for chapter in book.findall("CHAPTER"):
            verses = [(int(v.get("vnumber", "0")), squeeze(text_of(v))) for v in chapter.findall("VERS")]
            bible.chapters[(number, int(chapter.get("cnumber", "0")))] = verses
    return bible


def load_app_bible(path, root):
    bible = Bible(f"{os.path.basename(path)} (app resource)")
    for b, book in enumerate(root.findall("book"), start=1):
        for c, chapter in enumerate(book.findall("chapter"), start=1):
            bible.chapters[(b, c)] = [(v, squeeze(text_of(e))) for v, e in enumerate(chapter.findall("verse"), 1)]
    return bible


def load_bible(path):
    root = ET.parse(path).getroot()
    tag = root.tag.split("}")[-1]
    if tag == "osis":
        return load_osis(path, root)
    if tag == "XMLBIBLE":
        return load_zefania(path, root)
    if tag == "bible":
        return load_app_bible(path, root)
    raise ValueError(f"unknown Bible form (root element <{tag}>)")


class Report:
    def __init__(self):
        self.errors = []
        self.warnings = []

    def error(self, message):
        self.errors.append(message)

    def warn(self, message):
        self.warnings.append(message)


def entries(path, query, report):
    """Inner texts of the nodes the app's query selects, or None when the file is missing or broken."""
    try:
        root = ET.parse(path).getroot()
    except FileNotFoundError:
        report.error(f"{path}: missing")
        return None
    except ET.ParseError as e:
        report.error(f"{path}: not well-formed XML: {e}")
        return None
    with open(path, "rb") as f:
        if not f.read(64).lstrip(b"\xef\xbb\xbf").startswith(b"<?xml"):
            report.warn(f"{path}: no XML declaration")
    # "//Root/child": ElementTree has no "//" from the document node, so the root is matched by hand.
    root_name, child_name = query.lstrip("/").split("/")
    parents = ([root] if root.tag == root_name else []) + root.findall(f".//{root_name}")
    return [text_of(node) for parent in parents for node in parent.findall(child_name)]


def check_repeats(what, items, report, first=0):
    seen = {}
    for i, item in enumerate(items[first:], start=first):
        key = item.strip()
        if key in seen:
            report.error(f"{what} {i} repeats {what} {seen[key]}: {key!r}")
        else:
            seen[key] = i


def verse_lengths(bible, book, chapter):
    return {number: len(text) for number, text in bible.chapter(book, chapter) or [] if text}


def shift_cost(a, b, offset, verses):
    costs = [abs(math.log(a[v] / b[v + offset])) for v in verses if v in a and v + offset in b]
    return sum(costs) / len(costs) if costs else None


def looks_shifted(first, second, book, chapter, verse):
    """True when, around this verse, the two Bibles' verse lengths match better one verse off than straight."""
    a, b = verse_lengths(first, book, chapter), verse_lengths(second, book, chapter)
    window = range(max(1, verse - 2), verse + 3)
    straight = shift_cost(a, b, 0, window)
    shifted = [c for c in (shift_cost(a, b, 1, window), shift_cost(a, b, -1, window)) if c is not None]
    return straight is not None and shifted and straight > 0.3 and straight > min(shifted) + 0.15


class VerseChecker:
    def __init__(self, bibles, report):
        self.bibles = bibles
        self.report = report
        self.checked_verses = 0

    def check(self, where, book, chapter, first, last):
        for bible in self.bibles:
            verses = bible.chapter(book, chapter)
            if not verses:
                self.report.error(f"{where}: chapter {chapter} of book {book} does not exist in {bible.name}")
                continue
            for v in range(first, last + 1):
                if v > len(verses):
                    self.report.error(f"{where}: verse {v} is beyond the {len(verses)} verses of the chapter "
                                      f"in {bible.name}")
                    break
                number, text = verses[v - 1]
                if number != v:
                    self.report.error(f"{where}: position {v} holds verse {number} in {bible.name}")
                    break
                if not text:
                    self.report.error(f"{where}: verse {v} is empty in {bible.name}")
        for i, one in enumerate(self.bibles):
            for other in self.bibles[i + 1:]:
                for v in range(first, last + 1):
                    if looks_shifted(one, other, book, chapter, v):
                        self.report.warn(f"{where}: verse {v} may hold different text in {one.name} and "
                                         f"{other.name} (versification differs around it)")
                        break
        self.checked_verses += last - first + 1


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Checks the app's text resources against one or more Bibles.")
    parser.add_argument("--resources", default=os.path.join(here, "..", "resources", "text"),
                        help="folder holding books.xml and the other text resources")
    parser.add_argument("--max-passage", type=int, default=40, help="most verses a reading passage may have")
    parser.add_argument("--strict", action="store_true", help="treat warnings as errors")
    parser.add_argument("bibles", nargs="*", metavar="BIBLE", help="OSIS, Zefania or app-form Bible")
    args = parser.parse_args(argv)

    report = Report()
    bibles = []
    for path in args.bibles:
        if not os.path.exists(path):
            print(f"note: {path} not found, skipped")
            continue
        try:
            bible = load_bible(path)
        except (ET.ParseError, ValueError) as e:
            report.error(f"{path}: {e}")
            continue
        books = {book for book, _ in bible.chapters}
        if books != set(range(1, 67)):
            report.error(f"{path}: has {len(books)} of the 66 books")
        bibles.append(bible)
    if not bibles:
        print("note: no Bible given; book names, numbers and counts are checked, verses are not")

    res = args.resources
    books = entries(os.path.join(res, "books.xml"), "//Livros/book", report)
    references = entries(os.path.join(res, "daily-references.xml"), "//Versiculos/reff", report)
    advice = entries(os.path.join(res, "daily-advice.xml"), "//Bilhete/conselho", report)
    plan = entries(os.path.join(res, "reading-plan.xml"), "//Leitura/passagem", report)
    purposes = entries(os.path.join(res, "prayer-purposes.xml"), "//Areas/area", report)

    book_number = {}
    if books is not None:
        names = [b.split("|")[0] for b in books]
        if len(names) != 66:
            report.error(f"books: {len(names)} names, 66 expected")
        check_repeats("book", names, report)
        for i, name in enumerate(names):
            if name != name.strip() or not name:
                report.error(f"book {i}: name {name!r} is empty or has surrounding spaces")
            book_number.setdefault(name, i + 1)

    verses = VerseChecker(bibles, report)

    if references is not None:
        if len(references) < MIN_REFERENCES:
            report.error(f"daily references: {len(references)} entries, at least {MIN_REFERENCES} expected")
        for i, entry in enumerate(references):
            where = f"daily reference {i} {entry!r}"
            parts = entry.split("|")
            if len(parts) != 3:
                report.error(f"{where}: {len(parts)} parts, 3 expected")
                continue
            name, chapter, verse = parts[0], SPACED_NUMBER.fullmatch(parts[1]), SPACED_NUMBER.fullmatch(parts[2])
            if name not in book_number:
                report.error(f"{where}: book {name!r} is not in the book list")
            elif not chapter or not verse:
                report.error(f"{where}: chapter and verse must be decimal numbers")
            else:
                verses.check(where, book_number[name], int(chapter.group(1)), int(verse.group(1)),
                             int(verse.group(1)))
        normalised = ["|".join(p.strip() for p in r.split("|")) for r in references]
        check_repeats("daily reference", normalised, report, first=1)

    if advice is not None:
        if len(advice) < MIN_ADVICE:
            report.error(f"daily advice: {len(advice)} entries, at least {MIN_ADVICE} expected")
        for i, text in enumerate(advice):
            if not text.strip():
                report.error(f"daily advice {i}: empty")
            elif len(re.findall(r"[.!?]+[”\"]?(?:\s|$)", text.strip())) > 2:
                report.warn(f"daily advice {i}: more than two sentences: {text!r}")
        check_repeats("daily advice", [squeeze(a) for a in advice], report)

    if plan is not None:
        if len(plan) < MIN_PASSAGES:
            report.error(f"reading plan: {len(plan)} passages, at least {MIN_PASSAGES} expected")
        for i, entry in enumerate(plan):
            where = f"passage {i} {entry!r}"
            parts = entry.split("|")
            if len(parts) != 5:
                report.error(f"{where}: {len(parts)} parts, 5 expected")
                continue
            name, chapter, first, last, title = parts
            # The reading screen puts the chapter into its query character for character: plain digits only.
            if name not in book_number:
                report.error(f"{where}: book {name!r} is not in the book list")
            elif not all(PLAIN_NUMBER.fullmatch(p) for p in (chapter, first, last)):
                report.error(f"{where}: chapter, first and last verse must be plain decimal numbers")
            elif int(first) > int(last):
                report.error(f"{where}: first verse after the last")
            elif int(last) - int(first) + 1 > args.max_passage:
                report.error(f"{where}: {int(last) - int(first) + 1} verses, at most {args.max_passage}")
            else:
                verses.check(where, book_number[name], int(chapter), int(first), int(last))
            if not title.strip():
                report.error(f"{where}: no title")
        check_repeats("passage", plan, report)

    if purposes is not None:
        if len(purposes) < MIN_PURPOSES:
            report.error(f"prayer purposes: {len(purposes)} areas, at least {MIN_PURPOSES} expected")
        for i, text in enumerate(purposes):
            if not text.strip():
                report.error(f"prayer purpose {i}: empty")
        check_repeats("prayer purpose", purposes, report)

    def count(items):
        return "missing" if items is None else len(items)

    print(f"books {count(books)}, daily references {count(references)}, daily advice {count(advice)}, "
          f"passages {count(plan)}, prayer purposes {count(purposes)}")
    if bibles:
        print(f"Bibles: {', '.join(b.name for b in bibles)}; verses checked in each: {verses.checked_verses}")
    for message in report.warnings:
        print(f"warning: {message}")
    for message in report.errors:
        print(f"error: {message}")
    print(f"{len(report.errors)} error(s), {len(report.warnings)} warning(s)")
    return 1 if report.errors or (args.strict and report.warnings) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
