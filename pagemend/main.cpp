// pagemend: converts a saved web page so that its image and page references name short local
// files.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "pagemend/failures.h"
#include "pagemend/plan.h"
#include "pagemend/run_flow.h"
#include "pagemend/site/run.h"
#include "platform/dos.h"
#include "platform/host_tree.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "varnolib/screen/shared_screen.h"

namespace {

// Reads the command line and starts one of four runs: the plan or the conversion of a page, or the
// plan or the conversion of a site. main gathers the options in one pass and hands everything
// about sites to RunSite, which checks the combinations left open. The plans use no screen and
// return their status through main; the conversions register WriteEndLines for the exit, start the
// screen and then run. The status numbers in the usage text are written out by hand beside the
// constants of failures.h, so a changed constant needs a changed line here.
constexpr char kUsage[] =
    "Usage: pagemend [--files] [--] PAGE\n"
    "       pagemend --plan [--] PAGE\n"
    "       pagemend --site [--tree] [--names TABLE] [--] SOURCE OUTDIR [FILE...]\n"
    "       pagemend --plan --site [--tree] [--] SOURCE [FILE...]\n"
    "       pagemend -h | --help | -V | --version\n"
    "\n"
    "Converts a saved web page in place. The SRC, LOWSRC, HREF and BACKGROUND values of every\n"
    "tag (double-quoted, single-quoted or unquoted) are looked at with a fragment (#...) cut\n"
    "off: a value that holds no \":\" then (an address with a scheme, a drive) and whose last\n"
    "four characters are .img, jpeg, .jpg, pict, .gif, .xbm, .htm or html, in any case, becomes\n"
    "a bare name of at most 8 characters plus an extension of at most 3. So LongPicture.gif#a:b\n"
    "and news.shtml are converted, a.gif?v=1 is not. The path up to the last \"/\" and the\n"
    "fragment go, .JPEG in capitals becomes .JPG (.jpeg becomes .jpe). Nothing outside a tag is\n"
    "changed. The converted page is written to BWTEMP.WEB in the page's folder, keeps the page's\n"
    "permissions (and owner, where the program may give it), and then takes the page's name;\n"
    "the old page is kept as OLDWEB.HTM (a second name of it, or a copy where the file system\n"
    "has no second names). At the end the program asks whether OLDWEB.HTM is to be deleted;\n"
    "the last screen and a line on standard output say whether it was. A read-only page is\n"
    "refused (status 6).\n"
    "Two runs in one folder never share BWTEMP.WEB or OLDWEB.HTM: a run waits (ESC stops the\n"
    "wait) while another one works in the folder.\n"
    "\n"
    "An OLDWEB.HTM from an earlier run is kept: before the swap it is renamed to the first free\n"
    "name of OLDWEB1.HTM ... OLDWEB9.HTM. If the program stops before the conversion is whole,\n"
    "BWTEMP.WEB is removed and the page is as it was.\n"
    "\n"
    "PAGE is a DOS path (C:\\WEB\\PAGE.HTM, \\WEB\\PAGE.HTM) or a host path (page.htm,\n"
    "web/page.htm, /home/ann/web/page.htm); a relative path is taken from the current folder.\n"
    "Several arguments are joined by blanks into one path.\n"
    "\n"
    "Options:\n"
    "  --plan    read the page and change nothing: list every reference the conversion would\n"
    "            rewrite (tab-separated: tag, attribute, reference, new name, counted, file),\n"
    "            where file is found, missing, clash or outside (not followed: absolute, \"..\",\n"
    "            a query, or out of the page's folder through a link)\n"
    "  --files   convert, then copy every file the page refers to into the page's folder under\n"
    "            its new name (the originals stay; missing and outside files are skipped); on\n"
    "            a clash nothing is changed (--site gives such files names of their own)\n"
    "  --site    convert a whole site: SOURCE is a folder (every page and file under it) or a\n"
    "            page (it, the pages it reaches and the files they use); every page is\n"
    "            converted and every other file copied into OUTDIR under a short name, every\n"
    "            reference to a file of the site rewritten to that name (CSS url() and @import,\n"
    "            SRCSET and meta refresh included), every other reference left as written.\n"
    "            OUTDIR is made; it must be empty or hold an earlier run's output of SOURCE\n"
    "            (then that run's names are kept and only what changed is done again).\n"
    "            PAGEMEND.LST in OUTDIR, written last, lists every file written\n"
    "  --tree    with --site: keep the folders (each named by the same short name rules)\n"
    "  --plan --site  write nothing: list every file (source, new name, kind, why) and every\n"
    "            reference left as written (page, reference, reason); FILE... lists those alone\n"
    "  --names TABLE  with --site: take the names from TABLE (a plan or a PAGEMEND.LST) and\n"
    "            convert or copy only the FILEs named (paths as the plan writes them): runs over\n"
    "            parts of a site, on many machines, give the bytes of one whole run\n"
    "  --        ends the options (for a page whose name starts with -)\n"
    "  -h, --help     this text;  -V, --version  the version\n"
    "\n"
    "Keys at the questions (\"Begin checking file\" and \"Delete old Web file\"):\n"
    "  Y             yes                N                no\n"
    "  RETURN        the highlighted answer (YES at both questions)\n"
    "  Left arrow    YES                Right arrow      NO\n"
    "  ESC           stops at the first question, keeps OLDWEB.HTM at the second\n"
    "  Space bar     goes on at the first question, keeps OLDWEB.HTM at the second\n"
    "  F3            memory report      Alt-Q, Alt-W, Ctrl-Q  quit the program (asks first)\n"
    "During the conversion, ESC asks whether to quit (the page is left as it was).\n"
    "Run through a pipe, the keys are read from standard input (printf 'YN' | pagemend page.htm).\n"
    "Errors are also written to standard error as one line, \"pagemend: PAGE: what\".\n"
    "\n"
    "Exit status:\n"
    "   0  the page was converted (whatever the answer to the delete question), or the user\n"
    "      declined at the first question; --plan: no clashes\n"
    "   1  no page named, or the page, its folder or its drive does not exist\n"
    "   2  the page is empty\n"
    "   3  run through a pipe: the input ran out before the program was done\n"
    "   4  the old and the converted page could not be swapped (the page is as it was)\n"
    "   5  the user quit during the conversion (the page is untouched)\n"
    "   6  the page or BWTEMP.WEB could not be opened\n"
    "   7  reading the page failed, or the page changed while it was converted\n"
    "   8  writing BWTEMP.WEB failed (disk full, write-protected), or the output of --plan,\n"
    "      --help or --version could not be written\n"
    "   9  BWTEMP.WEB or the page's folder could not be flushed to the disk\n"
    "  10  the page or BWTEMP.WEB could not be closed\n"
    "  11  the page itself is named BWTEMP.WEB or OLDWEB.HTM\n"
    "  12  OLDWEB.HTM and OLDWEB1.HTM ... OLDWEB9.HTM all exist (nothing was changed)\n"
    "  13  usage error: an unknown option, no page after --plan, or --plan with --files\n"
    "  14  --plan, --files: two different files would get the same short name\n"
    "  15  --files: the page was converted, but a file could not be copied\n"
    "  16  the page was converted, but OLDWEB.HTM could not be deleted (it is kept)\n"
    "  17  stopped while waiting for another run in the page's folder (nothing was changed)\n"
    "  20  --site: OUTDIR is not empty and holds no earlier output of SOURCE, lies inside\n"
    "      SOURCE or holds it, or cannot be made\n"
    "  21  --site: done, but some files could not be read (listed on standard error)\n"
    "  22  --site: a file of OUTDIR could not be written or flushed (no manifest written)\n"
    "  23  --site --names: TABLE cannot be read, names a file twice or lacks a file of the site\n"
    "  --site also ends with 1 (SOURCE not found), 5 (stopped with ESC: OUTDIR holds whole files\n"
    "  and no manifest; a rerun goes on) and 13 (usage).\n"
    "  40  the screen is in a 40-column mode\n"
    "In every error case the page keeps its name and its contents.\n";

// Writes every byte of `text` to standard output and flushes it; false, with a line on standard
// error, when it could not be written (a full disk, a closed output).
bool WriteOutput(std::string_view text) {
  // A short count means that part of the text was refused, but a full count proves little, since
  // the bytes may still sit in the stream's buffer.
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // The flush stands first in the condition so that it runs even after a short write. It brings
  // out errors the buffer had hidden, such as a full disk, before the caller chooses the exit
  // status; ferror adds an error left on the stream by an earlier write.
  if (std::fflush(stdout) == 0 && written && std::ferror(stdout) == 0) return true;
  std::fprintf(stderr, "pagemend: cannot write the output (%s)\n", std::strerror(errno));
  return false;
}

// The lines the run left for after the screen: written once the terminal is given back.
void WriteEndLines() {
  // Takes no arguments and reads the global vectors because it also serves as an atexit handler.
  // It does not empty them, so a path either registers it or calls it, not both; otherwise the
  // lines would come out twice.
  for (const std::string& line : pagemend::OutputLines) std::printf("%s\n", line.c_str());
  // Flushed before the error lines, so that the summaries come first where both streams go to the
  // same place.
  std::fflush(stdout);
  for (const std::string& line : pagemend::ErrorLines) std::fprintf(stderr, "%s\n", line.c_str());
}

// One line on what is wrong, and where the whole usage is.
[[noreturn]] void UsageError(const std::string& what) {
  // Called only before the screen is started and before WriteEndLines is registered, so the text
  // goes straight to standard error.
  std::fprintf(stderr, "pagemend: %s\nTry 'pagemend --help'.\n", what.c_str());
  std::exit(pagemend::kExitUsage);
}

// pagemend --site and --plan --site.
int RunSite(const std::vector<std::string>& args, bool plan, bool files, bool site, bool tree,
            const std::string& names) {
  // main comes here for any of the three site options, so --tree or --names without --site is
  // refused here rather than ignored.
  if (!site) UsageError("--tree and --names go with --site");
  if (files) UsageError("--files and --site exclude each other");
  if (plan && !names.empty()) UsageError("--plan --site makes the names: no --names");
  // A plan needs only SOURCE, a conversion SOURCE and OUTDIR. The indexing of args and the
  // iterator sums below rely on this check.
  if (args.size() < (plan ? 1u : 2u)) {
    UsageError(plan ? "--plan --site needs a site" : "--site needs a site and an output folder");
  }
  pagemend::site::SiteOptions options;
  options.source = args[0];
  options.tree = tree;
  options.names = names;
  // What follows the fixed arguments is the list of single files, which may be empty. With --site,
  // "www out a.htm" gives the source www, the output out and the list a.htm; with --plan --site,
  // "www a.htm" gives the source www and the list a.htm, as no output folder is expected.
  options.only.assign(args.begin() + (plan ? 1 : 2), args.end());
  if (plan) {
    // The plan leaves the output, screen and progressLines options at their defaults; its text
    // reaches standard output through the callback.
    const int status = pagemend::site::PlanSite(
        options, [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); });
    std::fflush(stdout);
    // Called directly, because this path has not registered it for the exit.
    WriteEndLines();
    return status;
  }
  options.output = args[1];
  // Exit handlers run in reverse order of registration. Registered before the terminal is started,
  // this one runs after any handler that the calls below register, so its lines are not written
  // ahead of their work.
  std::atexit(WriteEndLines);
  platform::StartForUser();
  varnolib::InitSharedScreen();
  options.screen = true;
  // Without a usable terminal the progress is asked for as lines; the screen option is set in
  // either case.
  options.progressLines = !platform::TerminalUsable();
  const int status = pagemend::site::ConvertSite(options);
  platform::SetColors(7, 0);
  platform::ClearScreen();
  // EndProgram does not come back, which is why no return follows in a function that owes a
  // status.
  platform::EndProgram(status);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  bool plan = false, files = false, optionsEnded = false, site = false, tree = false;
  std::string names;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // optionsEnded is tested first, so after "--" each argument is a path, even one like "-a.htm"
    // or a second "--". Before that, options and paths may be mixed: "page.htm --plan" works like
    // "--plan page.htm". An empty argument counts as a path, while a lone "-" falls through to the
    // unknown options.
    if (optionsEnded || arg.empty() || arg[0] != '-') {
      args.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-h" || arg == "--help") {
      // Answered on the spot, so later arguments are not looked at: "--help --bogus" prints the
      // text and ends with 0, while "--bogus --help" ends with the usage status.
      return WriteOutput(kUsage) ? 0 : pagemend::kExitWriteFailed;
    } else if (arg == "-V" || arg == "--version") {
      // PAGEMEND_VERSION must be a macro that expands to a string literal, since it is joined to
      // its neighbours at compile time.
      return WriteOutput("pagemend " PAGEMEND_VERSION "\n") ? 0 : pagemend::kExitWriteFailed;
    } else if (arg == "--plan") {
      plan = true;
    } else if (arg == "--files") {
      files = true;
    } else if (arg == "--site" || arg == "--tree") {
      (arg == "--site" ? site : tree) = true;
    } else if (arg == "--names") {
      // Steps to the table's name, and the loop's own step then passes over it. The next argument
      // is taken whatever it looks like, even with a leading "-". When --names comes last, i
      // reaches argc and the run is refused before argv is read there. If the option is repeated,
      // the last table counts.
      if (++i == argc) UsageError("--names needs a table");
      names = argv[i];
    } else {
      UsageError("unknown option '" + arg + "'");
    }
  }
  // Checked ahead of the site branch, so it holds for both modes.
  if (plan && files) UsageError("--plan and --files exclude each other");
  if (site || tree || !names.empty()) return RunSite(args, plan, files, site, tree, names);
  const pagemend::PageArgument page =
      pagemend::ReadPageArgument(args, platform::dos::HostCurrentFolder());
  if (plan) {
    // Only the plan refuses an empty path here; a conversion hands it on to RunConverter.
    if (page.typed.empty()) UsageError("--plan needs a page");
    // The table is collected whole and written in one go, so that a failed write can still change
    // the status. It then replaces the plan's own result: a plan that found clashes (14) ends with
    // 8 if its table could not be written.
    std::string table;
    const int status = pagemend::RunPlan(page, table);
    const bool written = WriteOutput(table);
    WriteEndLines();
    return written ? status : pagemend::kExitWriteFailed;
  }
  // Registered before the terminal is started, for the same order at the exit as in RunSite.
  std::atexit(WriteEndLines);
  platform::StartForUser();
  varnolib::InitSharedScreen();
  pagemend::RunOptions options;
  options.copyFiles = files;
  // No status is returned after this call, and reaching the end of main would mean 0, so any other
  // status has to come from an end of the program inside the run, such as EndConverter.
  pagemend::RunConverter(page, options);
}
