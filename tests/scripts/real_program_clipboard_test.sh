#!/usr/bin/env bash
# Text copied from the entry before a lock, in the built program as its
# user runs it (Xvfb with openbox, a fresh HOME, xdotool's keys and clicks):
#   real_program_clipboard_test.sh PROGRAM OUT [routes|histories|keys]
# A line of the protected entry selected and copied by Ctrl+C, then Lock by
# each route that takes no idle minutes (Ctrl+L, File > Lock, the tool
# button, the cover's Lock button): another program (xclip) then reads
# nothing of the line from the clipboard or the primary selection, and (as
# root, which may read the program's memory) no copy of the line is left in
# the locked program's memory. Last, a clipboard another program took after the copy
# is left to it by the lock. After each lock Open brings the entry back.
# Then a long Vellum file put on the clipboard as a file is pasted: refused
# at once by name, without being read, the program answering. As root,
# sessions with histories (a paste of text, Find and Advanced Find, a paste
# of RTF, a file pasted as a file, a paste over text in a Japanese font,
# Save a Copy in each kind, Insert > File, Ctrl+C), each ended by a lock,
# leave no copy of any marker met so far.
# Last, two-byte characters pasted as RTF and edited by keys.
# Screenshots of a failing step and the logs stay in OUT; without Xvfb,
# openbox, xdotool, xclip or ImageMagick the test skips (exit 77). The
# session runs in parts, each a session of its own that CTest runs beside
# the others: routes (the copy before each route into Lock, another
# program's clipboard and the long file pasted), histories (the sessions
# with histories, one after another in one program, so that each lock is
# checked for every marker met before it), late (the later histories, in
# the same way: code page 932, spelling, a backup, the Password box) and
# keys (the two-byte characters); with no part named, all of them in one
# session.
set -uo pipefail

program="$1"
out="$2"
part="${3:-all}"
case "$part" in
  all | routes | histories | late | keys) ;;
  *) echo "no part \"$part\" (routes, histories, late or keys)"; exit 2 ;;
esac
# Whether the part named runs in this session.
runs() { [ "$part" = all ] || [ "$part" = "$1" ]; }
if { [ "$part" = histories ] || [ "$part" = late ]; } && [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: the histories are counted in the program's memory, which needs root"
  exit 77
fi
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/real_program_lib.sh"
start_program

# A line found nowhere in the program's own text.
line="Kestrel $(tr -dc 'a-z' < /dev/urandom | head -c 40) harbour"
printf '%s' "$line" > "$work/line"

password='Zq7#wirklich-geheim'

step="first start"
first_start "Diary"
click 300 300 0.4
typed "$line"
xdotool key ctrl+s; sleep 1
# A lock keeps nothing of a journal it protects: without a password the
# open file's pages stay readable, as they are on disk.
step="the password"
set_password "$password"

lock_by() {
  case "$1" in
    key) xdotool key ctrl+l ;;
    menu) click 17 8; click 72 365 ;;
    button) click 591 92 ;;
    cover) xdotool key ctrl+h; sleep 2; xdotool key alt+l ;;
  esac
}
# What another program reads from a selection ("" for nothing).
offered() { xclip -o -selection "$1" 2> /dev/null | tr -d '\r'; }
# The copies of the line in the program's memory, once the count holds
# still (what the lock let go may still be on its way).
line_copies() {
  local now before=""
  for _ in $(seq 10); do
    now=$(copies "$work/line" 2> /dev/null | head -1)
    [ "$now" = "$before" ] && break
    before="$now"
    sleep 2
  done
  printf '%s' "$now"
}
# Open by its key and the password, waited for until the program says the
# journal is open and has caught up: keys given while it still opens are
# dropped.
opened() {
  xdotool key alt+o; window "Password"; typed "$password"; xdotool key Return
  gone "Password"
  until_true 120 open_for_keys || fail "the journal did not open in two minutes after the password"
  caught_up
}
open_again() {
  opened
  click 300 300 0.4
  local text
  text="$(entry_text)"
  [ "$text" = "$line" ] || fail "Open brought back \"$text\", not the entry \"$line\""
}

runs routes && for route in key menu button cover; do
  step="Ctrl+C, then Lock by $route"
  click 300 300 0.4
  copied_text="$(copied ctrl+Home shift+End ctrl+c)"
  [ "$copied_text" = "$line" ] || fail "Ctrl+C put \"$copied_text\" on the clipboard, not the line \"$line\""
  lock_by "$route"
  until_true 60 cover_up || fail "no lock by $route"
  sleep 2
  clipboard="$(offered clipboard)"
  primary="$(offered primary)"
  echo "after Lock by $route another program reads: clipboard \"${clipboard:0:60}\", primary \"${primary:0:60}\""
  [[ "$clipboard" != *Kestrel* ]] || failed "after Lock by $route the clipboard still offers the line copied: \"$clipboard\""
  [[ "$primary" != *Kestrel* ]] || failed "after Lock by $route the primary selection still offers the line: \"$primary\""
  # Under the cover no key copies: the check's copy must say it never
  # came, not read as an empty entry.
  if [ "$route" = key ]; then
    if under_cover="$(copied ctrl+a ctrl+c)"; then
      failed "under the cover Ctrl+A Ctrl+C read as a copy: \"${under_cover:0:60}\" (no copy should have come)"
    fi
    rm -f "$work/own-step-failed"
  fi
  if [ "$memory" = 1 ]; then
    counted="$(line_copies)"
    echo "after Lock by $route: the line $(cut -d' ' -f2- <<< "$counted")"
    [ "$(awk '{ print $2 }' <<< "$counted")" -eq 0 ] ||
      failed "$(awk '{ print $2 }' <<< "$counted") copies of the line copied stay in memory after Lock by $route"
  fi
  open_again
done

if runs routes; then
step="another program's clipboard"
click 300 300 0.4
copied_text="$(copied ctrl+Home shift+End ctrl+c)"
[ "$copied_text" = "$line" ] || fail "Ctrl+C put \"$copied_text\" on the clipboard, not the line"
printf 'from another program' | xclip -selection clipboard -i > /dev/null 2>&1
until_true 10 test "$(offered clipboard)" = "from another program" || fail "xclip did not take the clipboard"
lock_by key
until_true 60 cover_up || fail "no lock by Ctrl+L"
sleep 2
clipboard="$(offered clipboard)"
[ "$clipboard" = "from another program" ] ||
  failed "the lock took the clipboard another program owned: it offers \"$clipboard\""
echo "another program's clipboard after Lock: \"$clipboard\""
open_again

# A Vellum file of 200 MB (a hole after its first line) that another
# program put on the clipboard as a file, as a file manager's copy does,
# pasted: a message naming it comes at once, the program reads no more than
# its first bytes (its memory does not grow by the file) and answers, and
# the entry is as it was.
step="a long Vellum file pasted as a file"
printf -- '-8 1 3 1\r\n' > "$work/long.vlf"
truncate -s 200M "$work/long.vlf"
click 300 300 0.4
text_before="$(entry_text)"
resident_before=$(resident)
printf 'file://%s\r\n' "$work/long.vlf" | xclip -selection clipboard -t text/uri-list -i > /dev/null 2>&1
sleep 0.5; xdotool key ctrl+v
# The message: titled as the program, and small (the main window's name
# matches too).
message_window() {
  local w width
  for w in $(xdotool search --onlyvisible --name '^Quillory$' 2> /dev/null); do
    width=$(xdotool getwindowgeometry "$w" 2> /dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
    [ -n "$width" ] && [ "$width" -lt 900 ] && { echo "$w"; return 0; }
  done
  return 1
}
message_shown() { message_window > /dev/null; }
if until_true 20 message_shown; then
  shot "long-vlf-pasted"
  grown=$(( ($(resident) - resident_before) / 1024 ))
  echo "the paste of a 200 MB Vellum file was refused in a message; resident memory grew by $grown MB"
  [ "$grown" -lt 50 ] || failed "the paste grew the program's memory by $grown MB: the file was read"
  xdotool key Return
  until_true 10 eval '! message_shown' || failed "the message stays after Return"
else
  failed "no message after pasting a 200 MB Vellum file as a file"
fi
text="$(entry_text)"
[ "$text" = "$text_before" ] || failed "after the refused paste the entry holds \"${text:0:60}\", not \"$text_before\""
fi

# Sessions with histories, each ended by a lock (the routes in turn): a
# paste of text, then Find and Advanced Find in it; a paste of RTF; a paste
# of HTML, printed, previewed, in the journal's report and spell-checked;
# Save a Copy in each kind, Insert > File, Ctrl+C; a paste of RTF in code
# page 932; Spell Check with Change All and Ignore All; a backup and its
# message; on the cover, a wrong password and a long paste cancelled in the
# Password box. After each lock no copy of any marker line or word met so
# far (in any form and case) stays in memory.
if [ "$memory" = 1 ] && { runs histories || runs late; }; then
  python3 - "$work" << 'PY'
import random, sys
r = random.Random()
def word():
    return "".join(r.choice("bcdfghjklmnpqrstvwxz") for _ in range(14))
def write(name, text):
    open(f"{sys.argv[1]}/{name}", "w").write(text)
# A marker line for each way in, and words; each text is its marker over
# and over, so that any piece of it kept holds whole markers.
for m in ("paste", "rtf", "insert", "copy", "file", "font", "print", "html"):
    write(f"m-{m}", f"Kestrel {word()} {m} harbour")
for m in ("typed", "find", "afind"):
    write(f"m-{m}", "v" + word())
m = {k: open(f"{sys.argv[1]}/m-{k}").read() for k in ("paste", "rtf", "insert", "copy", "file", "font", "print", "html", "find", "afind")}
write("paste.txt", "\n".join([m["paste"]] * 4000 + [f"the {m['find']} and {m['afind']} words"] + [m["paste"]] * 4000) + "\n")
rtf = lambda line: ("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n" + f"\\pard\\plain\\f0\\fs24 {line}\\par\n" * 3000 + "}")
write("paste.rtf", rtf(m["rtf"]))
write("insert.rtf", rtf(m["insert"]))
write("copy.txt", "\n".join([m["copy"]] * 100) + "\n")
write("file.txt", "\n".join([m["file"]] * 4000) + "\n")
write("font.txt", "\n".join([m["font"]] * 4000) + "\n")
write("print.html", "<html><body>" + "".join(f"<p><b>{m['print']}</b> {m['html']}</p>" for _ in range(300)) + "</body></html>")
# An entry in a Japanese font of 8-bit Shift-JIS, as RTF brings it: text
# pasted over it is held in that code page.
write("font.rtf", "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fnil\\fcharset128 MS Mincho;}}\\f0 a\\'82\\'a0z}")
# A Japanese line and a word of it (hiragana, code page 932), 200
# paragraphs of RTF in that code page's bytes.
kana = lambda n: "".join(chr(r.randrange(0x3042, 0x3093)) for _ in range(n))
jword = kana(8)
write("m-sjisword", jword)
write("m-sjis", kana(12) + jword + kana(12))
hexed = lambda t: "".join("\\'%02x" % b for b in t.encode("cp932"))
write("sjis.rtf", "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 MS Mincho;}}\n"
      + f"\\pard\\plain\\f0\\fs24 {hexed(open(sys.argv[1] + '/m-sjis').read())}\\par\n" * 200 + "}")
# A misspelt word changed throughout to another, one ignored throughout.
for name in ("changed", "replacement", "ignored", "wrong"):
    write(f"m-{name}", "q" + word())
write("spell.txt", " ".join([open(f"{sys.argv[1]}/m-changed").read(), "the harbour",
                             open(f"{sys.argv[1]}/m-ignored").read()] * 20) + "\n")
write("m-boxpaste", "Kestrel " + word() + " box harbour")
write("boxpaste.txt", " ".join([open(f"{sys.argv[1]}/m-boxpaste").read()] * 900))
PY
  markers=()
  # The markers met so far, counted after a lock once the counts hold still.
  history_locked() {
    local route="$1" counts before="" f n
    # none: counted on the cover as it is.
    [ "$route" = none ] || lock_by "$route"
    until_true 60 cover_up || { failed "no lock by $route"; return; }
    for _ in $(seq 10); do
      counts=$(copies "${markers[@]}" 2> /dev/null | grep -v resident_kb)
      [ "$counts" = "$before" ] && break
      before="$counts"
      sleep 2
    done
    while read -r f n rest; do
      echo "after $step and Lock by $route: ${f##*/m-} $n $rest"
      [ "$n" -eq 0 ] || failed "$n copies of the marker ${f##*/m-} stay after $step and Lock by $route ($rest)"
    done <<< "$counts"
  }
  open_entry() {
    opened
    click 300 300 0.4
  }
  # Pasted from another program's clipboard as $1 (a MIME type), the file
  # $2 in place of the entry, then saved.
  pasted() {
    xclip -selection clipboard -t "$1" -i "$2" > /dev/null 2>&1
    sleep 0.5; xdotool key ctrl+a ctrl+v; sleep 2
    local before
    for _ in $(seq 60); do before=$(resident); sleep 1; [ "$(resident)" = "$before" ] && break; done
    xdotool key ctrl+s; sleep 1
  }
  # A file dialog titled $1 given the path $2.
  file_dialog() { window "$1"; xdotool key ctrl+a; typed "$2"; xdotool key Return; }

  if runs histories; then
  step="a paste of text"
  markers+=("$work/m-paste")
  click 300 300 0.4
  pasted UTF8_STRING "$work/paste.txt"
  history_locked key

  step="Find and Advanced Find"
  markers+=("$work/m-find" "$work/m-afind")
  open_entry
  xdotool key ctrl+Home ctrl+f; window "Find"; xdotool key ctrl+a; typed "$(cat "$work/m-find")"; xdotool key Return
  sleep 1; xdotool key Escape; gone "Find"
  xdotool key ctrl+shift+f; window "Advanced Find"
  xdotool key ctrl+a; typed "$(cat "$work/m-afind")"; xdotool key Return; sleep 4
  history_locked key

  step="a paste of RTF"
  markers+=("$work/m-rtf")
  open_entry
  pasted text/rtf "$work/paste.rtf"
  history_locked menu

  step="a file pasted as a file"
  markers+=("$work/m-file")
  open_entry
  printf 'file://%s\r\n' "$work/file.txt" > "$work/file.uri"
  pasted text/uri-list "$work/file.uri"
  history_locked button

  step="a paste over text in a Japanese font"
  markers+=("$work/m-font")
  open_entry
  xclip -selection clipboard -t text/rtf -i "$work/font.rtf" > /dev/null 2>&1
  sleep 0.5; xdotool key ctrl+a ctrl+v; sleep 2
  text="$(entry_text)"
  [ "$text" = "aあz" ] || failed "the pasted RTF reads \"$text\""
  pasted UTF8_STRING "$work/font.txt"
  history_locked key

  step="a paste of HTML, printed, previewed, reported and spell-checked"
  markers+=("$work/m-print" "$work/m-html")
  open_entry
  pasted text/html "$work/print.html"
  text="$(entry_text)"
  [[ "$text" == *"$(cat "$work/m-html")"* ]] || failed "the pasted HTML reads \"${text:0:80}\""
  print_to_pdf
  xdotool key alt+f; sleep 0.5; xdotool key v; window "Quillory Print Preview"; sleep 2
  xdotool key Escape; gone "Quillory Print Preview"
  xdotool key alt+f; sleep 0.5; xdotool key f
  window "Journal Entry Selection"; xdotool key Return
  window "Quillory Print Preview"; sleep 2
  xdotool key Escape; gone "Quillory Print Preview"
  xdotool key ctrl+Home F7; window "Spelling"; sleep 2
  xdotool key Escape; gone "Spelling"
  history_locked menu

  step="Save a Copy, Insert > File, Ctrl+C and a word typed"
  markers+=("$work/m-insert" "$work/m-copy" "$work/m-typed")
  open_entry
  pasted UTF8_STRING "$work/copy.txt"
  copied_text="$(copied ctrl+a ctrl+c)"
  [ "${#copied_text}" -gt 3000 ] || failed "Ctrl+C copied \"${copied_text:0:80}\""
  # Word 97 is the office suite's alone.
  kinds=(rtf html txt md odt docx epub)
  command -v soffice > /dev/null && kinds+=(doc)
  for kind in "${kinds[@]}"; do
    xdotool key alt+f; sleep 0.5; xdotool key e
    file_dialog "Save" "$home/Documents/copy.$kind"
    until_true 120 test -s "$home/Documents/copy.$kind" || failed "no copy as $kind"
    sleep 1
  done
  xdotool key alt+i; sleep 0.5; xdotool key f
  file_dialog "Open" "$work/insert.rtf"
  sleep 5
  xdotool key ctrl+End; typed " $(cat "$work/m-typed")"; xdotool key ctrl+s; sleep 1
  history_locked cover
  open_entry
  fi

  if runs late; then
  # Text of code page 932 as RTF brings it (Shift-JIS bytes), saved.
  step="a paste of RTF in code page 932"
  markers+=("$work/m-sjis" "$work/m-sjisword")
  click 300 300 0.4
  pasted text/rtf "$work/sjis.rtf"
  text="$(entry_text)"
  [[ "$text" == *"$(cat "$work/m-sjisword")"* ]] || failed "the pasted code page 932 RTF reads \"${text:0:40}\""
  history_locked key

  # A check that changed a word throughout and ignored one throughout:
  # the checker's session words go with the lock.
  step="Spell Check with Change All and Ignore All"
  markers+=("$work/m-changed" "$work/m-replacement" "$work/m-ignored")
  open_entry
  pasted UTF8_STRING "$work/spell.txt"
  xdotool key ctrl+Home F7; window "Spelling"; sleep 1
  xdotool key alt+r ctrl+a; typed "$(cat "$work/m-replacement")"; xdotool key alt+c; sleep 2
  xdotool key alt+i; sleep 2
  xdotool key alt+i; sleep 2
  for _ in 1 2 3; do shown "Spelling" || break; xdotool key Escape; sleep 1; done
  gone "Spelling"
  history_locked menu

  # Backed up, OK on its message (the journals load again), then a lock.
  step="a backup, its message answered"
  open_entry
  xdotool key alt+s; sleep 0.5; xdotool key b
  # The message names the copy's folder; the journals load again at OK.
  until_true 300 shown "Backing up" || failed "no message after the backup"; sleep 1
  xdotool key Return; gone "Backing up"; sleep 2
  history_locked key

  # While locked: a wrong password typed into the Password box, then a
  # long text pasted there, each cancelled.
  step="a wrong password and a long paste cancelled in the Password box"
  markers+=("$work/m-wrong" "$work/m-boxpaste")
  # The cover given the keyboard first (a box closed over it may have had
  # it), Alt+O asked again if the box has not come.
  password_box() {
    xdotool windowactivate --sync "$main" 2> /dev/null
    xdotool key alt+o
    until_true 60 shown "Password" || { xdotool key alt+o; window "Password"; }
    sleep 0.5
  }
  password_box; typed "$(cat "$work/m-wrong")"; xdotool key Escape; gone "Password"
  xclip -selection clipboard -i "$work/boxpaste.txt" > /dev/null 2>&1
  password_box; xdotool key ctrl+v; sleep 2; xdotool key Escape; gone "Password"
  history_locked none
  open_entry
  fi
fi

# Japanese kept as 8-bit Shift-JIS, as RTF brings it, and an emoji (a
# surrogate pair): the arrow keys, Backspace and Delete take whole
# characters, and a letter typed lands between two of them.
if runs keys; then
step="two-byte characters edited by keys"
printf '%s' '{\rtf1\ansi\ansicpg932{\fonttbl{\f0\fnil\fcharset128 MS Mincho;}}\f0 a\'"'"'82\'"'"'a0\'"'"'82\'"'"'a2\'"'"'82\'"'"'a4z \u-10179?\u-8704?y}' > "$work/jp.rtf"
xclip -selection clipboard -t text/rtf -i "$work/jp.rtf" > /dev/null 2>&1
sleep 0.5; xdotool key ctrl+a ctrl+v; sleep 2
text="$(entry_text)"
[ "$text" = "aあいうz 😀y" ] || failed "the pasted RTF reads \"$text\""
edits=(
  "ctrl+Home Right Right BackSpace|aいうz 😀y"
  "ctrl+Home Right Delete|aうz 😀y"
  "ctrl+Home Right Right shift+Left X|aXz 😀y"
  "End Left BackSpace|aXz y"
  "ctrl+Home Right Right Left Y|aYXz y"
)
edit_by_keys() {
  local edit keys want
  for edit in "$@"; do
    keys="${edit%%|*}"; want="${edit#*|}"
    # shellcheck disable=SC2086
    xdotool key --delay 80 $keys; sleep 0.5
    text="$(entry_text)"
    [ "$text" = "$want" ] || failed "after $keys the entry reads \"$text\", not \"$want\""
  done
}
edit_by_keys "${edits[@]}"
# Ctrl+Left and Ctrl+Right go from word to word over such characters.
printf '%s' '{\rtf1\ansi\ansicpg932{\fonttbl{\f0\fnil\fcharset128 MS Mincho;}}\f0 ab \'"'"'82\'"'"'a0\'"'"'82\'"'"'a2 cd \'"'"'82\'"'"'a4\'"'"'82\'"'"'a6 ef}' > "$work/words.rtf"
xclip -selection clipboard -t text/rtf -i "$work/words.rtf" > /dev/null 2>&1
sleep 0.5; xdotool key ctrl+a ctrl+v; sleep 2
text="$(entry_text)"
[ "$text" = "ab あい cd うえ ef" ] || failed "the pasted RTF reads \"$text\""
edit_by_keys "ctrl+Home ctrl+Right ctrl+Right Z|ab あい Zcd うえ ef" \
  "ctrl+End ctrl+Left ctrl+Left W|ab あい Zcd Wうえ ef" \
  "ctrl+End ctrl+Left ctrl+Left ctrl+Left ctrl+Left V|ab Vあい Zcd Wうえ ef"

# A non-breaking space and a bullet between Korean, Chinese and Japanese
# kept as 8-bit, and a Korean pair the converter has no character for:
# each takes nothing of the character after it.
step="symbols between two-byte characters"
python3 - "$work" <<'PY'
import sys
for name, cp, charset, ch in (("ko", 949, 129, r"\'b0\'a1"), ("zh", 936, 134, r"\'b0\'a1"),
                              ("tw", 950, 136, r"\'a4\'40"), ("ja", 932, 128, r"\'82\'a0")):
    body = ch + r"\~" + ch + r"\bullet " + ch + (r"\'a2\'e8" if cp == 949 else "") + ch
    with open(f"{sys.argv[1]}/symbols-{name}.rtf", "w") as f:
        f.write("{\\rtf1\\ansi\\ansicpg%d{\\fonttbl{\\f0\\fnil\\fcharset%d Sans;}}\\f0 %s}" % (cp, charset, body))
PY
nbsp="$(printf '\xc2\xa0')"
for pasted in "ko|가${nbsp}가•가?가" "zh|啊${nbsp}啊•啊啊" "tw|一${nbsp}一•一一" "ja|あ${nbsp}あ•ああ"; do
  xclip -selection clipboard -t text/rtf -i "$work/symbols-${pasted%%|*}.rtf" > /dev/null 2>&1
  sleep 0.5; xdotool key ctrl+a ctrl+v; sleep 2
  text="$(entry_text)"
  [ "$text" = "${pasted#*|}" ] || failed "the pasted RTF ${pasted%%|*} reads \"$text\", not \"${pasted#*|}\""
done

fi

[ "$failures" -eq 0 ] || { echo "$failures checks of the clipboard ($part) failed" >&2; exit 1; }
echo "the clipboard's checks passed ($part)"
