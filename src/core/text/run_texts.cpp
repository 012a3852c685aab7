/*
 * Builds the run-start refusal texts that need a number, a sensor name or a path filled in. Each
 * joins fixed phrases around its arguments and checks nothing, so an empty name or path shows as
 * an empty line.
 */
#include "core/text/run_texts.h"

std::string ForbiddenParameterText(int parameter)
{
    return std::string(kForbiddenSignsText) + " for Parameter " + std::to_string(parameter);
}

std::string ConnectionFailureText(const std::string& sensorName)
{
    return "Can not establish connection to Sensor:\n" + sensorName +
           "\nPlease check connection or disable sensor.";
}

std::string OutputPathTooLongText(const std::string& path)
{
    return "The output file path is longer than 259 characters:\n" + path +
           "\nPlease choose a shorter directory, file name, sensor name or parameter values.";
}

std::string SharedOutputPathText(int firstSlot, const std::string& firstName, int secondSlot,
                                 const std::string& secondName, const std::string& path)
{
    // Slots are printed as given: slots 2 and 5 both named Pump give "Sensor 2 (Pump) and sensor 5
    // (Pump) would write into the same output file:".
    return "Sensor " + std::to_string(firstSlot) + " (" + firstName + ") and sensor " +
           std::to_string(secondSlot) + " (" + secondName +
           ") would write into the same output file:\n" + path +
           "\nPlease give each sensor a name of its own.";
}
