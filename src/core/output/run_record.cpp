/*
 * The process's one record, built at the first call and shared by all callers.
 */
#include "core/output/run_record.h"

RunRecord& TheRunRecord()
{
    static RunRecord record;
    return record;
}
