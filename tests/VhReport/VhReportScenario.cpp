/*
 * Drives one writer through a whole report, from the options set before Begin to the final End.
 * Many arguments hold quotes, angle brackets, ampersands, backslashes or UTF-8 bytes, which each
 * output format has to escape in its own way. Order matters throughout: cells belong between
 * BeginTable and EndTable, drawing between BeginGraphic and EndGraphic, and SaveState pairs with
 * RestoreState.
 */
#include "VhReportScenario.h"

#include "VhColors.h"

void WriteScenarioReport(VhDocWriter& writer)
{
    writer.SetOption("Title", "Tests of <profile> & \"friends\"");
    writer.SetOption("Style.Head.TextSize", "14");
    writer.SetOption("Style.Head.Bold", "1");
    writer.SetOption("HTML.TableBorder", "1");
    writer.SetOption("Text.UseTab", "1");
    writer.SetOption("PDF.Font", "Courier");
    writer.Begin();
    writer.Title("Report \xC2\xB0 <1>");
    writer.Heading("Colour table", true, true, true);
    writer.ApplyStyle("Head");
    writer.Text("Line with \"quotes\", # and \\ back\r\nslash\n");
    writer.StyledText("styled", "Style", "Head", "Color", "CMYK 0 0 0 100");
    writer.NewLine();
    writer.SetOption("CellWidths", "100 50");
    // The six cells that follow fill two rows of three. The empty one opens the second row and has
    // to be written, or the cells after it would move one column to the left.
    writer.BeginTable(3);
    writer.TableCell("a b");
    writer.ColoredTableCell("dark", VhVector(), VhVector(3, VhColorTypeRGB, 0, 0, 128));
    writer.ColoredTableCell("red", VhVector(3, VhColorTypeRGB, 255, 0, 0),
                            VhVector(3, VhColorTypeRGB, 250, 250, 250));
    writer.TableCell("");
    writer.TableCell("#x");
    writer.TableCell("\"end\"");
    writer.EndTable();
    writer.SaveState();
    writer.SetOption("StyleSheet", "ignored after Begin");
    writer.SetOption("Color", "RGB 0 128 255");
    writer.Cmd("Separator", "");
    writer.RestoreState();
    writer.Cmd("HTMLCode", "<i>raw</i>");
    writer.BeginGraphic(200, 100.5, -1, -1);
    writer.DrawColorRamp(3, "RGB 0 0 0", "RGB 255 255 255", 0, 0, 150, 20);
    writer.DrawColorField(2, 2, "10 20", "30 40", "50 60", "70 80", 0, 30, 100, 50);
    writer.DrawRect(10, 20.25, 30, 40);
    writer.DrawText("label", 1.5, 2);
    writer.DrawCircle(5, 5, 2.25);
    writer.FillCircle(6, 6, 1);
    writer.Move(0, 0);
    writer.Line(10, 10);
    writer.EndGraphic(1);
    writer.Image(VhFileSpec("/tmp/images/a \"b\".tif"), 200, -1, 10, 10, "img");
    writer.Image(VhFileSpec("/tmp/images/c.jpg"), 120.4, 80.6, -1, -1, "");
    writer.ShortenPath("/a/very/long/path.icc", 100);
    writer.Label("Colour table", "ignored");
    writer.Link("Colour table", "back to <top>");
    writer.NewPage(100);
    writer.NewPage(-1);
    writer.End();
}
