// What the instrument pollers and statistics showed and broadcast, recorded for the tests.
#pragma once

#include "comm_server/instruments/meter_outputs.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// Takes the place of the real display and broadcast: the overrides store their calls and a test
// reads the public members afterwards. Log lines and broadcasts stay in call order, while lamps
// and steps keep just the last value per aux.
struct RecordedMeterOutputs : merlo::MeterOutputs {
    QStringList logLines;
    std::vector<std::string> sent;   // "count address"
    std::map<int, merlo::LampColour> lamps;
    std::map<int, QString> steps;
    int inversions = 0;

    void log(const QString &line) override { logLines << line; }
    void setLamp(int aux, merlo::LampColour colour) override { lamps[aux] = colour; }
    void invertLamp(int) override { ++inversions; }
    void showStep(int aux, const QString &text) override { steps[aux] = text; }
    void broadcastWords(int count, int address) override
    {
        sent.push_back(std::to_string(count) + " " + std::to_string(address));
    }
    // Matches the exact pair of count and address; a wider broadcast that merely covers the
    // address is not found.
    bool broadcast(int count, int address) const
    {
        return std::find(sent.begin(), sent.end(), std::to_string(count) + " " + std::to_string(address)) != sent.end();
    }
};
