#include "results/export.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engine_circuits.h"

TEST(ExportNumbers, ShortestDecimalReadsBackToTheSameDouble) {
  const struct {
    double v;
    const char* text;
  } cases[] = {{50, "50"},
               {1e6, "1e+06"},
               {0.1, "0.1"},
               {-0.25, "-0.25"},
               {1.0 / 3, "0.3333333333333333"},
               {6.02e-23, "6.02e-23"},
               {-0.0, "-0"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(shortest_decimal(k.v), k.text);
    EXPECT_TRUE(same_bits(std::strtod(shortest_decimal(k.v).c_str(), nullptr), k.v));
  }
}

TEST(ExportNumbers, ResistanceIsTheShortestWhoseReciprocalIsTheConductance) {
  const struct {
    double typed;
    const char* text;
  } cases[] = {{49, "49"},     {50, "50"}, {75, "75"},    {0.1, "0.1"},
               {1e8, "1e+08"}, {93, "93"}, {12.5, "12.5"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    const double g = 1 / k.typed;
    EXPECT_EQ(resistance_text(g), k.text);
    EXPECT_EQ(1 / std::strtod(resistance_text(g).c_str(), nullptr), g);
  }
  // 1 / g itself is a neighbour of 49: the reason for the search.
  EXPECT_NE(1 / (1 / 49.0), 49.0);
}

static std::vector<ExportPoint> points_of(const Circuit& c, std::vector<double> frequencies) {
  Analysis a;
  EXPECT_TRUE(map_nodes(a, c));
  EXPECT_TRUE(allocate_matrix(a));
  std::vector<ExportPoint> points;
  for (double f : frequencies) {
    set_frequency(a, f);
    build_matrix(a);
    points.push_back({1, f, a.port});
  }
  return points;
}

TEST(Touchstone, OneOneLayoutOfAResistorBetweenFiftyOhmPorts) {
  Circuit c = ported_circuit(1, 50, 2, 50);
  c.elements = {res(1, 2, 50)};
  const ExportInfo info{"Pad", "11/14/2023", &EDITION_FERROLAN88, c.source, c.load};
  // S11 = S22 = 1/3, S21 = S12 = 2/3 at every frequency; the imaginary parts come out as -0,
  // which is written as the double it is.
  EXPECT_EQ(touchstone_text(info, points_of(c, {2e6, 1e6, 2e6}), 0),
            "! Title: Pad\r\n"
            "! Date: 11/14/2023\r\n"
            "! Program: ferrolan88, edition of 8/15/88\r\n"
            "! RS: 50 ohm at node 1 (port 1)\r\n"
            "! RL: 50 ohm at node 2 (port 2)\r\n"
            "! Reference: RS at port 1, RL at port 2\r\n"
            "# HZ S RI R 50\r\n"
            "! freq_hz s11_re s11_im s21_re s21_im s12_re s12_im s22_re s22_im\r\n"
            "1e+06 0.3333333333333333 -0 0.6666666666666666 -0 0.6666666666666666 -0 "
            "0.3333333333333333 -0\r\n"
            "2e+06 0.3333333333333333 -0 0.6666666666666666 -0 0.6666666666666666 -0 "
            "0.3333333333333333 -0\r\n");
}

TEST(Touchstone, TwoZeroKeywordsInTheirOrder) {
  Circuit c = ported_circuit(1, 50, 2, 49);
  c.elements = {res(1, 2, 50)};
  const ExportInfo info{"", "11/14/2023", &EDITION_FERROLAN, c.source, c.load};
  const std::string text = touchstone_text(info, points_of(c, {1e6}), 0);
  const size_t head = text.find("[Version]");
  ASSERT_NE(head, std::string::npos);
  EXPECT_EQ(text.substr(head, text.find("! freq_hz") - head),
            "[Version] 2.0\r\n"
            "# HZ S RI R 50\r\n"
            "[Number of Ports] 2\r\n"
            "[Two-Port Data Order] 21_12\r\n"
            "[Reference] 50 49\r\n"
            "[Number of Frequencies] 1\r\n"
            "[Network Data]\r\n");
  EXPECT_EQ(text.substr(text.size() - 7), "[End]\r\n");
  // Z0 makes both references equal: a 1.1 file.
  const std::string z0 = touchstone_text(info, points_of(c, {1e6}), 75);
  EXPECT_EQ(z0.find('['), std::string::npos);
  EXPECT_NE(z0.find("\r\n# HZ S RI R 75\r\n"), std::string::npos);
  EXPECT_NE(z0.find("\r\n! Reference: 75 ohm at both ports\r\n"), std::string::npos);
}

TEST(Csv, DelayIsEmptyAtEachEntrysFirstPointAndFollowsTheAngleOfS21) {
  // An RC low pass: S21 turns by a few degrees per step, a delay of some nanoseconds.
  Circuit c = ported_circuit(1, 50, 2, 50);
  c.elements = {res(1, 2, 50), cap(2, 0, 1e-9)};
  std::vector<ExportPoint> points = points_of(c, {1e6, 2e6, 3e6});
  points[2].entry = 2;
  const ExportInfo info{"", "", &EDITION_FERROLAN, c.source, c.load};
  const std::string csv = csv_text(info, points);
  std::vector<std::string> delays;
  size_t at = csv.find("\r\n") + 2;
  while (at < csv.size()) {
    const size_t end = csv.find("\r\n", at);
    const std::string row = csv.substr(at, end - at);
    delays.push_back(row.substr(row.rfind(',') + 1));
    at = end + 2;
  }
  ASSERT_EQ(delays.size(), 3u);
  EXPECT_EQ(delays[0], "");
  EXPECT_EQ(delays[2], "");
  const double d = std::strtod(delays[1].c_str(), nullptr);
  EXPECT_GT(d, 1e-9);
  EXPECT_LT(d, 1e-7);
}

// Points handed to the consumer as the driver hands them: the text formatted on helper threads
// while they come is the text of all points formatted at the end, for either format, with the
// frequencies ascending or not, the CSV through a sink or kept.
TEST(ExportRun, FormattedWhileTheAnalysisRunsGivesTheSameBytes) {
  Circuit c = ported_circuit(1, 50, 2, 75);
  c.elements = {res(1, 2, 50), cap(2, 0, 1e-9), ind(1, 0, 1e-6)};
  std::vector<double> ascending, repeated;
  for (int n = 0; n < 3000; ++n) ascending.push_back(1e6 + 1e3 * n);
  repeated = ascending;
  repeated.insert(repeated.end(), ascending.begin(), ascending.begin() + 1500);
  const ExportInfo info{"Run", "11/14/2023", &EDITION_FERROLAN, c.source, c.load};
  for (const auto* frequencies : {&ascending, &repeated}) {
    const std::vector<ExportPoint> points = points_of(c, *frequencies);
    for (ExportFormat format : {ExportFormat::TOUCHSTONE, ExportFormat::CSV}) {
      for (bool sink : {false, true}) {
        if (sink && format == ExportFormat::TOUCHSTONE) continue;
        SCOPED_TRACE(testing::Message() << points.size() << " points, format "
                                        << static_cast<int>(format) << ", sink " << sink);
        std::FILE* file = sink ? std::tmpfile() : nullptr;
        std::string text;
        {
          ExportRun run;
          run.sink = file;
          run.sinkFd = sink ? fileno(file) : -1;  // the helpers start its disk writing
          export_start(run, format, info, 0, points.size() / 2);  // the store grows once
          const SweepConsumer k = export_consumer(run);
          k.begin(FreqSweep{});
          for (const ExportPoint& p : points) {
            PointResult r{};
            r.frequency = p.frequency;
            r.port = p.port;
            k.row(r, SWEEP_LIN);
          }
          k.end();
          for (const std::string& part : export_finish(run, 0)) text += part;
          EXPECT_FALSE(run.sinkFailed);
          EXPECT_GT(run.parts.size(), 2u);
        }
        if (file != nullptr) {
          std::string written(static_cast<size_t>(std::ftell(file)), '\0');
          std::rewind(file);
          ASSERT_EQ(std::fread(written.data(), 1, written.size(), file), written.size());
          std::fclose(file);
          text = written + text;
        }
        EXPECT_TRUE(text == (format == ExportFormat::CSV ? csv_text(info, points)
                                                         : touchstone_text(info, points, 0)));
      }
    }
  }
}
