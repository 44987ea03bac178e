#include "publish/khtmlpage.h"

#include "publish/kformat.h"
#include "publish/kpageplayer.h"
#include "publish/kpagewatch.h"
#include "publish/kwebtext.h"

namespace {

// The player vendor's installer cabinet and download page.
constexpr const char* PlayerCabinetAddress =
    "https://fpdownload.macromedia.com/pub/shockwave/cabs/flash/swflash.cab";
constexpr const char* PlayerDownloadAddress = "https://www.adobe.com/go/getflashplayer";

// The style sheet's first and last lines: a style sheet in a CSS comment
// that opens and closes an XML CDATA section, so that the page reads the
// same whether a browser takes it for HTML (from a web server's text/html)
// or for XHTML (from its doctype and namespace, as browsers do with a page
// opened from the disk, or from a server's application/xhtml+xml), where an
// HTML comment around the rules would be a real comment and drop them.
constexpr const char* StyleSheetStart = "/*<![CDATA[*/";
constexpr const char* StyleSheetEnd = "/*]]>*/";

void AppendCommonHead(std::string& out) {
  out +=
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n";
  AppendLines(
      out, {"<html xmlns=\"http://www.w3.org/1999/xhtml\">",
            "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"/>",
            "<title>Ombrisk3D - published with Ombrisk 3D by Quarnell</title>",
            "<style type=\"text/css\">", StyleSheetStart});
}

// The lines of createflash.js, without their line ends.
constexpr const char* ScriptLines[] = {
    "/*",
    " * createFlash: puts a Flash movie into an element of the page.",
    " * Written for the pages of movies published with Ombrisk 3D by Quarnell.",
    " */",
    "var nr = 0;",
    "function createFlash(movie, wdth, hght, bgnd, wmode, qlty, idName, target, fVars, altImg)",
    "{",
    "\tvar element = document.getElementById(target);",
    "\tif (!element)",
    "\t\treturn;",
    "\tfVars = fVars.replace(\"amp;\", \"\");",
    "\tif (idName == \"\")",
    "\t{",
    "\t\tidName = target + \"_flash\" + nr;",
    "\t\tnr++;",
    "\t}",
    "\tvar values = {",
    "\t\tbgcolor: bgnd != \"\" ? bgnd : \"#000000\",",
    "\t\twmode: wmode != \"\" ? wmode : \"window\",",
    "\t\tquality: qlty != \"\" ? qlty : \"high\",",
    "\t\tscale: \"noscale\",",
    "\t\tmenu: \"false\",",
    "\t\tallowScriptAccess: \"always\",",
    "\t\tswliveconnect: \"true\"",
    "\t};",
    "\tvar names = [\"bgcolor\", \"wmode\", \"quality\", \"scale\", \"menu\", "
    "\"allowScriptAccess\", "
    "\"swliveconnect\"];",
    "\tvar flashVars = fVars + (altImg != \"\" ? \"&altImg=\" + altImg : \"\");",
    "\tvar ieObject = \"<object classid='clsid:D27CDB6E-AE6D-11cf-96B8-444553540000' width='\" + "
    "wdth + \"' height='\" + hght + \"' id='\" + idName + \"'>\";",
    "\tvar object = \"<object data='\" + movie + \"' type='application/x-shockwave-flash' "
    "width='\" + wdth + \"' height='\" + hght + \"' id='\" + idName + \"'>\";",
    "\tvar params = \"<param name='movie' value='\" + movie + \"' />\";",
    "\tfor (var i = 0; i < names.length; i++)",
    "\t\tparams += \"<param name='\" + names[i] + \"' value='\" + values[names[i]] + \"' />\";",
    "\tif (fVars != \"\")",
    "\t\tparams += \"<param name='FlashVars' value='\" + flashVars + \"' />\";",
    "\tif (altImg != \"\")",
    "\t\tparams += \"<img src='\" + altImg + \"' alt='\" + idName + \"' title='' />\";",
    "\telse",
    "\t\tparams += idName;",
    "\tparams += \"</object>\";",
    "\tif (typeof HTMLElement != \"undefined\")",
    "\t{",
    "\t\tvar sign = document.getElementById(\"signImage\");",
    "\t\tif (sign && sign.parentNode == element)",
    "\t\t\telement.removeChild(sign);",
    "\t\tvar flash = document.createElement(\"object\");",
    "\t\tflash.setAttribute(\"data\", movie);",
    "\t\tflash.setAttribute(\"type\", \"application/x-shockwave-flash\");",
    "\t\tflash.setAttribute(\"width\", wdth);",
    "\t\tflash.setAttribute(\"height\", hght);",
    "\t\tflash.setAttribute(\"id\", idName);",
    "\t\tvar appendParam = function (name, value)",
    "\t\t{",
    "\t\t\tvar param = document.createElement(\"param\");",
    "\t\t\tparam.setAttribute(\"name\", name);",
    "\t\t\tparam.setAttribute(\"value\", value);",
    "\t\t\tflash.appendChild(param);",
    "\t\t};",
    "\t\tfor (var j = 0; j < names.length; j++)",
    "\t\t\tappendParam(names[j], values[names[j]]);",
    "\t\tif (fVars != \"\")",
    "\t\t\tappendParam(\"FlashVars\", flashVars);",
    "\t\tif (altImg != \"\")",
    "\t\t{",
    "\t\t\tvar img = document.createElement(\"img\");",
    "\t\t\timg.setAttribute(\"src\", altImg);",
    "\t\t\timg.setAttribute(\"alt\", idName);",
    "\t\t\timg.setAttribute(\"title\", \"\");",
    "\t\t\tflash.appendChild(img);",
    "\t\t}",
    "\t\telse",
    "\t\t\tflash.appendChild(document.createTextNode(idName));",
    "\t\treturn element.appendChild(flash);",
    "\t}",
    "\tif (document.all && !window.opera)",
    "\t{",
    "\t\telement.insertAdjacentHTML(\"beforeEnd\", ieObject + params);",
    "\t\treturn;",
    "\t}",
    "\telement.innerHTML = object + params;",
    "}",
};

}  // namespace

std::string KHtmlPage::MainPageText(const std::string& movieFileName, const KPageValues& values) {
  const int b = values.background & 0xFFFFFF;
  const int w = values.width;
  const int h = values.height;
  const std::string address = KWebText::PercentEncodeAddress(movieFileName);
  const std::string inAttribute = KWebText::EscapeHtml(address);
  const std::string inScript = KWebText::EscapeJavaScript(address);

  std::string out;
  AppendCommonHead(out);
  out += "body, html {\r\n";
  AppendFormat(out, "\tbackground-color: #%06X;\r\n", b);
  AppendLines(out, {"\tmargin: 0px;", "\tborder: 0px;"});
  if (values.enableResizing) {
    AppendLines(out, {"\theight:100%;", "\toverflow:hidden;"});
  }
  AppendLines(out, {"}", StyleSheetEnd, "</style>"});
  // The player that takes the object and embed elements over (the plug-in
  // they were made for is in no browser any more): set up to start the
  // movie at once, without its splash, play button or unmute overlay (the
  // movies have no sound), where the movie draws nothing in the page's
  // colour; while the movie loads, the page's own line (KPageWatch) says
  // so in the splash's stead.
  //
  // The player reads the browser's language as a BCP 47 tag and stops with
  // a RangeError when it is none, as a browser started under the C locale
  // says "C": where the browser's language is no tag, the page gives the
  // player the browser's languages that are, or American English. (The
  // script has no "<" or "&", which XHTML would take for markup.)
  out +=
      "<script type=\"text/javascript\">(function () { var isTag = function (t) { try { return "
      "Intl.getCanonicalLocales(t).length == 1; } catch (e) { return false; } }; if (typeof Intl "
      "== \"undefined\" || isTag(navigator.language)) return; var tags = "
      "Array.prototype.filter.call(navigator.languages || [], isTag); if (tags.length == 0) tags "
      "= [\"en-US\"]; try { Object.defineProperty(navigator, \"language\", { value: tags[0], "
      "configurable: true }); Object.defineProperty(navigator, \"languages\", { value: tags, "
      "configurable: true }); } catch (e) {} })();</script>\r\n";
  AppendFormat(out,
               "<script type=\"text/javascript\">window.RufflePlayer = window.RufflePlayer || {}; "
               "window.RufflePlayer.config = { autoplay: \"on\", splashScreen: false, "
               "unmuteOverlay: \"hidden\", backgroundColor: \"#%06X\" };</script>\r\n",
               b);
  // Before the player's script: it hears of the player's files that do
  // not load, and holds the player back in a browser without WebGL.
  out += KPageWatch::ScriptElement(address, values);
  AppendFormat(out, "<script type=\"text/javascript\" src=\"%s/%s\"></script>\r\n",
               KPagePlayer::FolderName, KPagePlayer::ScriptName);
  if (values.enableResizing)
    out += "<script type=\"text/javascript\" src=\"createflash.js\"></script>\r\n";
  out += "</head><body onload=\"document.getElementById('ombriskSWF').focus();\">\r\n";
  if (values.enableResizing) {
    out +=
        "<div id=\"flash3d\" style=\"height:100%; width:100%\"><script "
        "type=\"text/javascript\">\r\n";
    AppendFormat(out,
                 "createFlash(\"%s\",\"100%%\",\"100%%\",\"#%06X\",\"direct\",\"\",\"ombriskSWF\","
                 "\"flash3d\",\"\",\"\");</script></div>\r\n",
                 inScript.c_str(), b);
  } else {
    AppendLines(
        out, {"<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">", "  <tr>"});
    AppendFormat(out, "\t<td width=\"50%%\" bgcolor=\"#%06X\">&nbsp;</td>\r\n", b);
    AppendFormat(out,
                 "\t<td width=\"%d\" bgcolor=\"#%06X\"><object id=\"ombriskSWF\" "
                 "classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" "
                 "codebase=\"%s#version=11,0,0,0\" width=\"%d\" height=\"%d\">\r\n",
                 w, b, PlayerCabinetAddress, w, h);
    AppendFormat(out, "\t\t<param name=\"movie\" value=\"%s\" />\r\n", inAttribute.c_str());
    AppendLines(out, {"\t\t<param name=\"menu\" value=\"false\" />",
                      "\t\t<param name=\"wmode\" value=\"direct\" />"});
    AppendFormat(out,
                 "\t  <embed src=\"%s\" menu=\"false\" wmode=\"direct\" pluginspage=\"%s\" "
                 "type=\"application/x-shockwave-flash\" width=\"%d\" height=\"%d\"></embed>\r\n",
                 inAttribute.c_str(), PlayerDownloadAddress, w, h);
    out += "\t</object></td>\r\n";
    AppendFormat(out, "\t<td width=\"50%%\" bgcolor=\"#%06X\">&nbsp;</td>\r\n", b);
    AppendLines(out, {"  </tr>", "</table>"});
  }
  out += "</body></html>\r\n";
  return out;
}

std::string KHtmlPage::EmptyPageText() {
  std::string out;
  AppendCommonHead(out);
  AppendLines(out, {"body {", "\tbackground-color: #000000;", "\tmargin: 0px;", "\tborder: 0px;",
                    "}", StyleSheetEnd, "</style></head><body></body></html>"});
  return out;
}

std::string KHtmlPage::ScriptText() {
  std::string out;
  AppendLines(out, ScriptLines);
  return out;
}

std::vector<KHtmlPage::File> KHtmlPage::Files(const std::filesystem::path& pagePath,
                                              const std::filesystem::path& moviePath,
                                              bool writeEmptyPage,
                                              const std::filesystem::path& emptyPagePath,
                                              const KPageValues& values) {
  std::vector<File> files;
  if (writeEmptyPage) files.push_back({emptyPagePath, EmptyPageText()});
  files.push_back({pagePath, MainPageText(moviePath.filename().string(), values)});
  files.push_back({pagePath.parent_path() / ScriptFileName, ScriptText()});
  return files;
}
