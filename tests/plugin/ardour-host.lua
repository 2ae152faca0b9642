-- Runs inside Ardour's headless Lua interpreter (ardourN-lua) with the dummy audio backend.
--   ardour7-lua ardour-host.lua create|reopen|automate|render <session dir> <VST3|LV2> <plug-in id>
--                               [Dry Level IRI]
-- "create" makes a session with one stereo track fed by the backend's -18 dBFS test sine,
-- inserts the plug-in, checks its parameters, that it processes audio, its bypass and a host
-- parameter write, then saves. "reopen" loads that session in a fresh process and checks the
-- plug-in came back with its saved value and runs. "automate" records the test sine into a
-- session whose plug-in gets a step of Dry Level automation; "render" reopens it, exports it
-- faster than real time with Ardour's own export and checks that the dry signal of the file
-- starts within one processing block of the step, then prints "render checked". The LV2 form
-- needs the IRI of the parameter labelled "Dry Level".
-- Any failed check raises a Lua error, which makes ardour-lua exit with a non-zero status.

local phase, dir, format, pluginId, dryLevelIri = arg[1], arg[2], arg[3], arg[4], arg[5]
local sessionName = "hostcheck"
local trackName = "Drums"
-- VST3 shows all 19 slots; LV2 hosts see 18 properties, the bypass slot being the lv2:enabled port.
local hostParameterCount = (format == "VST3") and 19 or 18
-- Host value written before saving and expected after reopening, away from the default: VST3
-- values are normalised (0.3 is exact enough in float to compare within 1e-4), LV2 values are
-- in the parameter's own unit (dB).
local savedValue = (format == "VST3") and 0.3 or -10.0
-- Wait after a change before measuring: the 40 ms bypass crossfade and the 2 ms gain ramps are
-- well inside it, with room for a busy machine (the dummy backend runs in real time).
local settleSeconds = 0.5
-- The output level measured before saving, read back by the reopening process.
local levelFile = dir .. "/dry-level-output-db.txt"
-- The automation check: the Dry Level step on the session timeline, the recorded take that feeds
-- the track, the rendered file and the largest lateness allowed, one block of the export's
-- processing (the dummy backend's 1024 samples; an LV2 property changes at the start of a
-- block).
local stepSample = 72000
local recordSeconds = 3.2
local exportName = "render"
local exportFile = dir .. "/" .. exportName .. ".wav"
local blockSamples = 1024
-- The export's preset, written by the script into Ardour's user export folder, names the
-- 32-bit float broadcast WAV format that Ardour ships ("BWAV 32float Export"), at the session's
-- rate.
local exportFormatId = "20b4ab09-6452-4cb3-bd66-b921cdbd2942"
local exportPresetId = "8e2f4a61-5c3d-4b7e-a9f0-1d6c8b2e7a35"

local pluginType = (format == "VST3") and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2

local function check(condition, message)
    if not condition then
        error(format .. ": " .. message, 0)
    end
end

local function finite(x)
    return x == x and x > -math.huge and x < math.huge
end

-- The peak meter's maximum since the reset, in dBFS, over `seconds` of real-time processing.
local function maxPeakDb(route, seconds)
    local meter = route:peak_meter()
    meter:reset_max()
    sleep(seconds)
    local left = meter:meter_level(0, ARDOUR.MeterType.MeterMaxPeak)
    local right = meter:meter_level(1, ARDOUR.MeterType.MeterMaxPeak)
    return math.max(left, right), left, right
end

-- Plug-in parameters the host shows as input controls, by label, with the index that
-- ARDOUR.LuaAPI.set_processor_param / get_processor_param expect.
local function controlInputs(proc)
    local plugin = proc:to_insert():plugin(0)
    local list = {}
    for j = 0, plugin:parameter_count() - 1 do
        if plugin:parameter_is_control(j) and plugin:parameter_is_input(j) then
            list[#list + 1] = { label = plugin:parameter_label(j), index = #list }
        end
    end
    return list
end

local function findControl(controls, label)
    for _, c in ipairs(controls) do
        if c.label == label then
            return c.index
        end
    end
    return nil
end

-- LV2 parameters reach Ardour as patch:writable properties, one automation control each,
-- named "property-<IRI>" (Ardour's Lua bindings do not export the automation type to tell them
-- apart otherwise).
local function propertyControls(proc)
    local automatable = proc:to_automatable()
    local list = {}
    for p in automatable:all_automatable_params():iter() do
        local control = automatable:automation_control(p, false)
        if not control:isnil() and control:name():sub(1, 9) == "property-" then
            list[#list + 1] = control
        end
    end
    return list
end

local function startEngine()
    check(not AudioEngine:set_backend("None (Dummy)", "", ""):isnil(), "no dummy audio backend")
    check(AudioEngine:set_device_name("Sine Wave") == 0, "dummy backend has no sine device")
end

-- The automation control of one host parameter: for VST3 the control named by its label, for
-- LV2 the property found by the IRI the caller looked up in the bundle.
local function automationControl(proc, label, iri)
    local name = (format == "VST3") and label or ("property-" .. tostring(iri))
    local automatable = proc:to_automatable()
    for p in automatable:all_automatable_params():iter() do
        local control = automatable:automation_control(p, false)
        if not control:isnil() and control:name() == name then
            return control
        end
    end
    error(format .. ": no automation control for " .. label .. " (" .. name .. ")", 0)
end

-- One host parameter by its label: VST3 parameters are Ardour input controls found by label,
-- with normalised values; LV2 parameters are properties, with values in their own unit. top()
-- is the top of the range.
local function hostParameter(proc, label, iri)
    if format == "VST3" then
        local index = findControl(controlInputs(proc), label)
        check(index ~= nil, "no parameter named " .. label)
        return {
            set = function(value)
                check(ARDOUR.LuaAPI.set_processor_param(proc, index, value), "cannot set " .. label)
            end,
            get = function()
                return ARDOUR.LuaAPI.get_processor_param(proc, index, true)
            end,
            top = function()
                return 1.0
            end,
        }
    end
    local control = automationControl(proc, label, iri)
    return {
        set = function(value)
            control:set_value(value, PBD.GroupControlDisposition.NoGroup)
        end,
        get = function()
            return control:get_value()
        end,
        top = function()
            return control:upper()
        end,
    }
end

local function createPhase()
    startEngine()
    check(create_session(dir, sessionName, 48000) ~= nil, "cannot create a session in " .. dir)

    local tracks = Session:new_audio_track(2, 2, nil, 1, trackName, ARDOUR.PresentationInfo.max_order,
                                           ARDOUR.TrackMode.Normal, true)
    check(tracks:size() == 1, "cannot add a track")
    local track = tracks:front()
    track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
    Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)

    local inputDb = maxPeakDb(track, 0.3)
    print(string.format("track input without plug-in: %.2f dBFS", inputDb))
    check(finite(inputDb) and inputDb > -40, "the backend's test signal does not reach the track")

    local proc = ARDOUR.LuaAPI.new_plugin(Session, pluginId, pluginType, "")
    check(not proc:isnil(), "Ardour cannot instantiate " .. pluginId)
    check(track:add_processor_by_index(proc, 0, nil, true) == 0, "Ardour cannot insert the plug-in on a stereo track")
    local insert = proc:to_insert()
    check(insert:plugin(0):name() == "Thudra3", "unexpected plug-in name " .. insert:plugin(0):name())
    check(insert:natural_input_streams():n_audio() == 2 and insert:natural_output_streams():n_audio() == 2,
          "the plug-in is not stereo in and out")

    if format == "VST3" then
        local controls = controlInputs(proc)
        local labels = {}
        for _, c in ipairs(controls) do
            labels[#labels + 1] = c.label
        end
        print(#controls .. " parameters: " .. table.concat(labels, ", "))
        check(#controls == hostParameterCount,
              string.format("Ardour shows %d parameters, expected %d", #controls, hostParameterCount))
    else
        local properties = propertyControls(proc)
        local names = {}
        for _, c in ipairs(properties) do
            names[#names + 1] = c:name()
        end
        print(#properties .. " parameter properties: " .. table.concat(names, ", "))
        check(#properties == hostParameterCount,
              string.format("Ardour shows %d distinct parameter properties, expected %d", #properties,
                            hostParameterCount))
    end

    -- The plug-in runs in the process callback: Ardour's timing statistics need at least two
    -- calls, and the output stays finite.
    local defaultDb = maxPeakDb(track, 0.5)
    print(string.format("track output with the plug-in at its defaults: %.2f dBFS", defaultDb))
    check(insert:get_stats(0, 0, 0, 0), "the plug-in was not run by the engine")
    check(defaultDb == defaultDb and defaultDb < math.huge, "the plug-in output is not finite")

    -- Ardour's bypass switch drives the plug-in's own bypass (VST3 bypass parameter, LV2
    -- lv2:enabled port): the insert stays active and, once the 40 ms crossfade is over, passes
    -- the input unchanged.
    insert:enable(false)
    sleep(settleSeconds)
    check(proc:active(), "Ardour deactivated the insert instead of using the plug-in's bypass")
    local bypassedDb = maxPeakDb(track, 0.3)
    print(string.format("track output with the plug-in bypassed: %.2f dBFS", bypassedDb))
    check(math.abs(bypassedDb - inputDb) < 0.1,
          string.format("bypassed output %.2f dBFS differs from the input %.2f dBFS", bypassedDb, inputDb))
    insert:enable(true)

    -- A host write reaches the audio: Dry Level at the top of its range, +20 dB, lifts the
    -- dry signal 20 dB above the input.
    local dryLevel = hostParameter(proc, "Dry Level", dryLevelIri)
    dryLevel.set(dryLevel.top())
    sleep(settleSeconds)
    local dryDb = maxPeakDb(track, 0.3)
    print(string.format("track output with Dry Level at +20 dB: %.2f dBFS", dryDb))
    check(math.abs(dryDb - (inputDb + 20)) < 0.2,
          string.format("output %.2f dBFS, expected the input %.2f dBFS + 20 dB", dryDb, inputDb))

    -- The output at the saved value, for the reopened session to match.
    dryLevel.set(savedValue)
    sleep(settleSeconds)
    local savedDb = maxPeakDb(track, 0.3)
    print(string.format("track output with Dry Level at host value %.2f: %.2f dBFS", savedValue, savedDb))
    check(finite(savedDb) and savedDb < inputDb, "Dry Level below 0 dB does not attenuate the dry signal")
    local file = assert(io.open(levelFile, "w"))
    file:write(string.format("%.6f\n", savedDb))
    file:close()

    Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
    sleep(0.2)
    check(Session:save_state("", false, false, false, false, false) == 0, "cannot save the session")
    print("session saved")
end

local function reopenPhase()
    startEngine()
    check(load_session(dir, sessionName) ~= nil, "cannot reopen the session in " .. dir)
    local track = Session:route_by_name(trackName)
    check(not track:isnil(), "the track is missing after reopening")
    local proc = track:nth_plugin(0)
    check(not proc:isnil(), "the plug-in is missing after reopening")
    check(proc:to_insert():plugin(0):name() == "Thudra3", "another plug-in came back: " .. proc:name())

    local file = assert(io.open(levelFile, "r"))
    local savedDb = tonumber(file:read("l"))
    file:close()

    -- Ardour 7 restores the value of a VST3 parameter control; it does not read LV2 property
    -- values back from the plug-in, so for both the audio is the proof that the restored
    -- plug-in holds the saved Dry Level.
    if format == "VST3" then
        local value = hostParameter(proc, "Dry Level", dryLevelIri).get()
        print(string.format("Dry Level host value after reopening: %.6f", value))
        check(math.abs(value - savedValue) < 1e-4,
              string.format("Dry Level is %.6f after reopening, saved %.6f", value, savedValue))
    end

    Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
    sleep(settleSeconds)
    local outputDb = maxPeakDb(track, 0.3)
    print(string.format("track output after reopening: %.2f dBFS", outputDb))
    check(proc:to_insert():get_stats(0, 0, 0, 0), "the restored plug-in was not run by the engine")
    check(math.abs(outputDb - savedDb) < 0.2,
          string.format("output %.2f dBFS after reopening, %.2f dBFS before saving", outputDb, savedDb))
    print("session reopened")
end

local function automatePhase()
    startEngine()
    check(create_session(dir, sessionName, 48000) ~= nil, "cannot create a session in " .. dir)
    local tracks = Session:new_audio_track(2, 2, nil, 1, trackName, ARDOUR.PresentationInfo.max_order,
                                           ARDOUR.TrackMode.Normal, true)
    check(tracks:size() == 1, "cannot add a track")
    local track = tracks:front()

    -- A take of the backend's test sine: the region the export plays, and the session's range.
    track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
    Session:maybe_enable_record(false)
    Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
    sleep(recordSeconds)
    Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
    sleep(1.0)
    track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
    check(Session:current_start_sample() == 0 and Session:current_end_sample() > stepSample + 48000,
          string.format("the take spans %d .. %d", Session:current_start_sample(), Session:current_end_sample()))

    local proc = ARDOUR.LuaAPI.new_plugin(Session, pluginId, pluginType, "")
    check(not proc:isnil(), "Ardour cannot instantiate " .. pluginId)
    check(track:add_processor_by_index(proc, 0, nil, true) == 0, "Ardour cannot insert the plug-in")

    -- Dry Level off (the bottom of its range) up to the step, then at the top. The list keeps
    -- musical time, whose grain at 120 bpm is 12.5 samples, so the point before the step lies
    -- 1 ms ahead of it.
    local control = automationControl(proc, "Dry Level", dryLevelIri)
    local list = control:alist()
    list:add(Temporal.timepos_t(0), control:lower(), false, false)
    list:add(Temporal.timepos_t(stepSample - 48), control:lower(), false, false)
    list:add(Temporal.timepos_t(stepSample), control:upper(), false, false)
    control:set_automation_state(ARDOUR.AutoState.Play)
    check(list:size() == 3, "the automation list holds " .. list:size() .. " points, expected 3")

    check(Session:save_state("", false, false, false, false, false) == 0, "cannot save the session")
    print(string.format("session saved with a Dry Level step at %.3f s", stepSample / 48000))
end

-- The first frame of a 32-bit float WAV file at which any channel is not exactly 0, or nil.
local function firstSoundingFrame(path)
    local file = assert(io.open(path, "rb"))
    local data = file:read("a")
    file:close()
    check(data:sub(1, 4) == "RIFF" and data:sub(9, 12) == "WAVE", path .. " is not a WAV file")

    local position, channels, bits, frames, dataStart = 13, nil, nil, nil, nil
    while position + 8 <= #data do
        local id, size = string.unpack("<c4I4", data, position)
        if id == "fmt " then
            channels = string.unpack("<I2", data, position + 10)
            bits = string.unpack("<I2", data, position + 22)
        elseif id == "data" then
            dataStart = position + 8
            frames = size // (channels * bits // 8)
        end
        position = position + 8 + size + (size % 2)
    end
    check(channels ~= nil and bits == 32 and dataStart ~= nil, path .. " is not a 32-bit float WAV file")

    for frame = 0, frames - 1 do
        for channel = 0, channels - 1 do
            if string.unpack("<f", data, dataStart + (frame * channels + channel) * 4) ~= 0 then
                return frame, frames
            end
        end
    end
    return nil, frames
end

-- Writes the preset into Ardour's user export folder (under XDG_CONFIG_HOME, which the calling
-- script points at its own temporary folder).
local function writeExportPreset()
    local configHome = os.getenv("XDG_CONFIG_HOME")
    check(configHome ~= nil and configHome ~= "", "XDG_CONFIG_HOME is not set")
    local folder = configHome .. "/ardour7/export"
    check(os.execute("mkdir -p '" .. folder .. "'"), "cannot make " .. folder)
    local file = assert(io.open(folder .. "/hostcheck-float.preset", "w"))
    file:write(table.concat({
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<ExportPreset id="' .. exportPresetId .. '" name="hostcheck float">',
        '  <ExportFormat id="' .. exportFormatId .. '"/>',
        '  <ExportFilename>',
        '    <Folder relative="1" path="export"/>',
        '    <Field name="timespan" enabled="1"/>',
        '  </ExportFilename>',
        '</ExportPreset>', '' }, "\n"))
    file:close()
end

local function renderPhase()
    writeExportPreset()
    startEngine()
    check(load_session(dir, sessionName) ~= nil, "cannot reopen the session in " .. dir)
    os.remove(exportFile)
    local export = Session:simple_export()
    check(export:set_preset(exportPresetId), "Ardour does not know the float WAV export preset")
    export:set_folder(dir)
    export:set_name(exportName)
    export:set_range(Session:current_start_sample(), Session:current_end_sample())
    check(export:check_outputs(), "the session has no master outputs to export")
    check(export:run_export(), "Ardour's export failed")

    local first, frames = firstSoundingFrame(exportFile)
    check(frames > stepSample, string.format("the export holds %d frames, expected more than %d", frames, stepSample))
    check(first ~= nil, "the export is silent: the Dry Level step never reached the audio")
    local offset = first - stepSample
    print(string.format("Dry Level step at %.4f s, dry signal from %.4f s: %+d samples", stepSample / 48000,
                        first / 48000, offset))
    -- The point before the step lies 48 samples ahead of it; a value between the two already
    -- lifts the level from off.
    check(offset >= -48 - blockSamples and offset <= blockSamples,
          string.format("the step was heard %+d samples from its time, more than one block (%d)", offset,
                        blockSamples))
    print("render checked")
    io.stdout:flush()
end

if phase == "create" then
    createPhase()
elseif phase == "reopen" then
    reopenPhase()
elseif phase == "automate" then
    automatePhase()
elseif phase == "render" then
    renderPhase()
else
    error("unknown phase " .. tostring(phase), 0)
end
-- A second session in the same ardour-lua process hangs when it is closed (Ardour 7.3), so each
-- phase is its own process and the interpreter closes the session on exit.
