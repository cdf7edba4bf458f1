# The show screen's coin fountains, the same work as bench_fountains does in our engine: four spawn roots, each
# cloning a coin from its template every 0.1 s at a random spot round it, the coin flown by a tween of its own in
# a straight line to the collection point in 1 s, then freed, the money counter's text updated per landed coin
# (about 40 coins alive). The frame is stepped at a fixed 1/60 s (run with --fixed-fps 60). Prints the fastest of
# five runs of 3,600 frames with the fountains on, then off, in microseconds a frame.
extends Control

const FRAMES := 3600
const RUNS := 5
const SPAWN_EVERY := 0.1
const FLIGHT := 1.0
const COIN_VALUE := 10

var template: TextureRect
var roots := []
var end_point := Vector2(270, 900)
var counter: Label
var money := 0
var fountains_on := false
var since_spawn := [0.0, 0.0, 0.0, 0.0]
var frame := 0
var run_start := 0
var phase := "settle"
var runs_done := 0
var fastest := {"on": 1e30, "off": 1e30}


func _ready():
	randomize()
	var image := Image.new()
	image.create(32, 32, false, Image.FORMAT_RGBA8)
	image.fill(Color(1, 0.85, 0.2, 1))
	var texture := ImageTexture.new()
	texture.create_from_image(image)
	template = TextureRect.new()
	template.texture = texture
	template.rect_size = Vector2(32, 32)
	for spot in [Vector2(270, 100), Vector2(270, 500), Vector2(100, 300), Vector2(440, 300)]:
		var root := Control.new()
		root.rect_position = spot
		add_child(root)
		roots.append(root)
	counter = Label.new()
	counter.rect_position = Vector2(20, 20)
	counter.text = "0"
	add_child(counter)


func _spawn(root: Control):
	var coin: TextureRect = template.duplicate()
	coin.rect_position = Vector2(randi() % 61 - 30, randi() % 21 - 10)
	root.add_child(coin)
	var tween := Tween.new()
	coin.add_child(tween)
	tween.interpolate_property(coin, "rect_position", coin.rect_position, end_point - root.rect_position, FLIGHT)
	tween.connect("tween_all_completed", self, "_landed", [coin])
	tween.start()


func _landed(coin: TextureRect):
	money += COIN_VALUE
	counter.text = str(money)
	coin.queue_free()


func _process(delta: float):
	if fountains_on:
		for i in range(roots.size()):
			since_spawn[i] += delta
			while since_spawn[i] >= SPAWN_EVERY:
				since_spawn[i] -= SPAWN_EVERY
				_spawn(roots[i])
	frame += 1
	# 120 frames before the first run, and for the last coins to land before the runs without them.
	if phase == "settle" or phase == "landing":
		if frame >= 120:
			_begin("on" if phase == "settle" else "off")
		return
	if frame < FRAMES:
		return
	var took := float(OS.get_ticks_usec() - run_start) / FRAMES
	fastest[phase] = min(fastest[phase], took)
	runs_done += 1
	if runs_done < RUNS:
		_begin(phase)
	elif phase == "on":
		fountains_on = false
		runs_done = 0
		phase = "landing"
		frame = 0
	else:
		print("godot_fountains_us_per_frame=%.2f godot_idle_us_per_frame=%.2f money=%d" % [fastest["on"], fastest["off"], money])
		template.free()
		get_tree().quit()


func _begin(which: String):
	phase = which
	fountains_on = which == "on"
	frame = 0
	run_start = OS.get_ticks_usec()
