import com.quarnell.ombrisk3d.scene.KSceneRecordCodes.*;
import ReferenceSceneEncoder.Key;
import com.quarnell.ombrisk3d.geometry.KGeometryInstance;
import com.quarnell.ombrisk3d.interaction.KCameraInput;
import com.quarnell.ombrisk3d.interaction.KInteraction;
import com.quarnell.ombrisk3d.interaction.KInteractionHost;
import com.quarnell.ombrisk3d.interaction.KLinkCheck;
import com.quarnell.ombrisk3d.interaction.KMouseOverState;
import com.quarnell.ombrisk3d.interaction.KPicker;
import com.quarnell.ombrisk3d.interaction.KViewFlight;
import com.quarnell.ombrisk3d.material.KDrawEffects;
import com.quarnell.ombrisk3d.material.KMaterial;
import com.quarnell.ombrisk3d.math.KMatrix;
import com.quarnell.ombrisk3d.scene.KScene;
import com.quarnell.ombrisk3d.scene.KSceneStreamReader;
import com.quarnell.ombrisk3d.scene.KTimeline;
import com.quarnell.ombrisk3d.spline.KTween;

/** What the interaction asked of the player, in order. */
class RecordingHost implements KInteractionHost {
	public var calls:Array<String> = [];

	public function new() {}

	public function Navigate(url:String, target:String):Void {
		calls.push('navigate $url $target');
	}

	public function Report(text:String):Void {
		calls.push('report $text');
	}

	public function DispatchObjectEvent(type:String, objectId:Float, x:Float, y:Float):Void {
		calls.push('$type $objectId');
	}
}

/**
 * The mouse in a playing scene under `haxe --interp`: the hit test, the
 * mouse-over transitions of every tween type, the camera controls within
 * their limits, the links a click follows, flights to photo-target
 * cameras and the object mouse events.
 *
 *   haxe -cp runtime -cp runtime/tools -cp tests/runtime --run InteractionInterpTest
 */
class InteractionInterpTest {
	static var passed = 0;
	static var failed = 0;

	static var ZERO = [0.0, 0.0, 0.0];
	static var ONE = [1.0, 1.0, 1.0];
	static var STILL:Array<ReferenceSceneEncoder.Track> = [[], [], []];

	static function main() {
		InvertsMatrices();
		PicksTheNearestInstance();
		PicksBoxesOrTriangles();
		PlaysTransitionsOfEveryTween();
		SwitchesModesAndPauses();
		KeepsCameraControlsWithinLimits();
		TurnsAboutThePivot();
		ChecksLinks();
		FollowsClicks();
		FliesToPhotoTargets();
		SendsObjectEvents();
		PicksWhereTheViewLies();
		LooksAgainWhenTheSceneMoves();
		TellsWhenItLeavesTheSceneAsItStands();
		Sys.println('$passed passed, $failed failed');
		Sys.exit(failed == 0 ? 0 : 1);
	}

	static function Check(condition:Bool, what:String):Void {
		if (condition) {
			passed++;
		} else {
			failed++;
			Sys.println('FAILED: $what');
		}
	}

	static function Near(a:Array<Float>, b:Array<Float>, tolerance = 1e-6):Bool {
		for (k in 0...a.length)
			if (!(Math.abs(a[k] - b[k]) <= tolerance))
				return false;
		return a.length == b.length;
	}

	static function K(frame:Int, value:Array<Float>):Key {
		return {frame: frame, value: value};
	}

	/** The scene of a stream, its meshes built and evaluated at frame 1. */
	static function Scene(s:ReferenceSceneEncoder):KScene {
		var reader = new KSceneStreamReader();
		var scene = reader.Read(s.End().GetBytes());
		if (scene == null)
			throw 'the stream does not read: ${reader.error}';
		var error = scene.BuildAllResources();
		if (error != null)
			throw error;
		scene.SetFrame(1);
		return scene;
	}

	/** A header (the interaction scenes' stage), a solid material 1 and the resources: 10 a box of side 1, 11 a torus with a hole. */
	static function Base(?flags = 0x118, ?fps = 10):ReferenceSceneEncoder {
		var s = new ReferenceSceneEncoder().Header(0, 640, 300, 0, 0, flags, fps, 100);
		s.Ambient(0).Material(1, 0x808080, 1.0, 0xFFFFFF, 0x4, 0, 1, 0, 0.1, 20).MaterialLines(0x0000FF, 1.0, 0.02);
		var smooth = ReferenceSceneEncoder.SmoothCosine(30);
		s.Resource(10).SmoothAngle(smooth).Box(1.0).ResourceMaterial(1, false, 0.05);
		s.Resource(11).SmoothAngle(smooth).Torus(1.0, 0.25, 8, 16, 3).ResourceMaterial(1, false, 0.05);
		return s;
	}

	/** The editor's view down the z axis from 10 units away, zoom 1. */
	static function StraightView(s:ReferenceSceneEncoder):ReferenceSceneEncoder {
		return s.StaticView(true, ZERO, ZERO, 11 / 30);
	}

	/** Where the scene point p shows, in normalised view coordinates. */
	static function Screen(scene:KScene, p:Array<Float>):Array<Float> {
		var c = scene.projection.Clone().Multiply(scene.view).TransformPoint(p[0], p[1], p[2]);
		return [c[0], c[1]];
	}

	/** The stage pixel of the scene point p on the 640 x 300 stage. */
	static function Pixel(scene:KScene, p:Array<Float>):Array<Float> {
		var s = Screen(scene, p);
		return [(s[0] + 1) * 320, (1 - s[1]) * 150];
	}

	static function PickedId(picker:KPicker, scene:KScene, p:Array<Float>):Float {
		var s = Screen(scene, p);
		var hit = picker.Pick(scene, s[0], s[1]);
		return hit == null ? -1 : hit.instance.id;
	}

	static function Instance(scene:KScene, id:Int):KGeometryInstance {
		for (i in scene.instances)
			if (i.id == id)
				return i;
		return null;
	}

	// ------------------------------------------------------------------

	static function InvertsMatrices() {
		var cases = [
			new KMatrix(),
			new KMatrix().Translate(1, -2, 3).RotateEuler(10, 20, 30).Scale(2, 0.5, 3),
			new KMatrix().Perspective(30, 640 / 300, 0.001, 50).Multiply(new KMatrix().Translate(0, 0, -10).RotateX(-80)),
			new KMatrix().Ortho(-2, 2, -1, 1, 0.1, 20)
		];
		for (m in cases) {
			var product = m.Clone().Multiply(KPicker.Invert(m));
			Check(Near([for (i in 0...16) product.e[i]], [for (i in 0...16) new KMatrix().e[i]], 1e-9), 'M x M^-1 is the identity for ${m.e}');
		}
		Check(KPicker.Invert(new KMatrix().Scale(1, 0, 1)) == null, "a flat matrix has no inverse");
	}

	/** Boxes behind each other down the view: the nearest wins, the ones behind show where it moves away, the background hits nothing. */
	static function PicksTheNearestInstance() {
		var s = Base();
		s.Instance(1, 10, 0, 0, [[0, 0, -3], ZERO, ONE], STILL);
		s.Instance(2, 10, 0, 0, [[0, 0, 0], ZERO, ONE], STILL);
		// Animated: in front of the others at frame 1, off to the side at frame 11.
		s.Instance(3, 10, 0, 0, [[0, 0, 2], ZERO, [0.5, 0.5, 0.5]], [[K(1, [0, 0, 0]), K(11, [3, 0, 0])], [], []]);
		// Turned and scaled: a long bar across x = -3.
		s.Instance(4, 10, 0, 0, [[-3, 0, 0], [0, 0, 90], [4, 0.2, 0.2]], STILL);
		var scene = Scene(StraightView(s));
		var picker = new KPicker();
		Check(PickedId(picker, scene, [0, 0, 0]) == 3, "the nearest of three boxes in a row is picked");
		Check(PickedId(picker, scene, [0.4, 0.4, 0]) == 2, "past the small front box the middle one is picked");
		Check(PickedId(picker, scene, [0, 0, 5]) == 3, "a point in front of everything picks along its ray");
		scene.SetFrame(11);
		Check(PickedId(picker, scene, [0, 0, 0]) == 2, "once the front box has moved on, the one behind it is picked");
		Check(PickedId(picker, scene, [3, 0, 2]) == 3, "the moved box is picked where it now is");
		Check(PickedId(picker, scene, [-3, 1.8, 0]) == 4, "a turned and stretched box is picked along its length");
		Check(PickedId(picker, scene, [-3.5, 1.8, 0]) == -1, "beside the turned box nothing is picked");
		Check(PickedId(picker, scene, [1.5, 1.5, 0]) == -1, "the background picks nothing");
	}

	/** A torus seen through its hole: missed by its triangles, hit with the bounding-box flag. */
	static function PicksBoxesOrTriangles() {
		var s = Base();
		s.Instance(1, 11, 0, 0, [[-2, 0, 0], ZERO, ONE], STILL);
		s.Instance(2, 11, 0, KGeometryInstance.FLAG_BOUNDING_BOX_EVENTS, [[2, 0, 0], ZERO, ONE], STILL);
		var scene = Scene(StraightView(s));
		var picker = new KPicker();
		Check(PickedId(picker, scene, [-2, 0, 0]) == -1, "through the hole of a torus its triangles are missed");
		Check(PickedId(picker, scene, [-3, 0, 0]) == 1, "the torus's ring is hit");
		Check(PickedId(picker, scene, [2, 0, 0]) == 2, "with the bounding-box flag the hole is hit");
		Check(PickedId(picker, scene, [3.4, 0, 0]) == -1, "outside its box the flagged torus is missed");
		Check(KPicker.HitTriangle(0, 0, 0, 1, 0, 0, 0, 1, 0, [0.2, 0.2, -1], [0, 0, 1]) == 1, "a triangle is hit from behind");
		Check(KPicker.HitTriangle(0, 0, 0, 1, 0, 0, 0, 1, 0, [0.2, 0.2, 1], [1, 0, 0]) == -1, "a ray parallel to a triangle misses it");
	}

	/**
	 * Each tween type over a transition of 10 frames at 10 fps: while the
	 * mouse is over the instance its time runs up over a second, eased by
	 * the type's curve, and back from wherever it got to once it leaves;
	 * every kind of transition shows the eased amount.
	 */
	static function PlaysTransitionsOfEveryTween() {
		var parameters:Array<Array<Float>> = [[1, -1, -1], [0.5, -1, -1], [-0.5, -1, -1], [1, -1, -1], [3, 0.5, -0.5], [2, -1, -1], [4, 0, 0]];
		for (tween in KTween.TT_NONE...KTween.TT_BOUNCEINOUT + 1) {
			var p = parameters[tween];
			var s = Base();
			s.Instance(1, 10, 0, 0, [ZERO, ZERO, ONE], STILL).MouseOver(RECORD_MOUSE_OVER_COLOR, 10, tween, p, [0xFFFFFF]);
			s.Instance(2, 10, 0, 0, [ZERO, ZERO, ONE], STILL).MouseOver(RECORD_MOUSE_OVER_LINES_COLOR, 10, tween, p, [0xFF0000]);
			s.Instance(3, 10, 0, 0, [ZERO, ZERO, ONE], STILL).MouseOver(RECORD_MOUSE_OVER_MOVE, 10, tween, p, [2, 0, 0]);
			s.Instance(4, 10, 0, 0, [ZERO, ZERO, ONE], STILL).MouseOver(RECORD_MOUSE_OVER_ROTATE, 10, tween, p, [0, 0, 90]);
			s.Instance(5, 10, 0, 0, [ZERO, ZERO, ONE], STILL).MouseOver(RECORD_MOUSE_OVER_SCALE, 10, tween, p, [3, 3, 3]);
			var scene = Scene(StraightView(s));
			var states = [for (i in scene.instances) new KMouseOverState(i, null, 10)];
			var material = scene.materials[0];
			var expect = (t:Float) -> KTween.EaseValue(tween, t, p[0], p[1], p[2]);
			var shows = (t:Float, when:String) -> {
				for (st in states)
					st.Advance(0);
				scene.SetFrame(1);
				var a = expect(t);
				var grey = KDrawEffects.Blend(0x808080, 0xFFFFFF, a);
				Check(KDrawEffects.FillColour(Instance(scene, 1).effects, material) == grey, 'tween $tween $when: fill colour');
				Check(KDrawEffects.LinesColour(Instance(scene, 2).effects, material) == KDrawEffects.Blend(0x0000FF, 0xFF0000, a),
					'tween $tween $when: lines colour');
				Check(Near(Instance(scene, 3).world.TransformPoint(0, 0, 0), [2 * a, 0, 0], 1e-5), 'tween $tween $when: move');
				Check(Near(Instance(scene, 4).world.TransformPoint(1, 0, 0),
					[Math.cos(a * Math.PI / 2), Math.sin(a * Math.PI / 2), 0], 1e-5), 'tween $tween $when: rotate');
				Check(Near(Instance(scene, 5).world.TransformPoint(1, 0, 0), [1 + 2 * a, 0, 0], 1e-5), 'tween $tween $when: scale');
			};
			for (st in states)
				st.SetOver(true);
			for (st in states)
				st.Advance(0.3);
			shows(0.3, "30 % in");
			for (st in states)
				st.Advance(0.4);
			shows(0.7, "70 % in");
			for (st in states)
				st.Advance(5);
			shows(1, "at the end");
			for (st in states)
				st.SetOver(false);
			for (st in states)
				st.Advance(0.25);
			shows(0.75, "a quarter of the way back");
			for (st in states)
				st.SetOver(true);
			for (st in states)
				st.Advance(0.1);
			shows(0.85, "coming back over it");
			for (st in states)
				st.SetOver(false);
			for (st in states)
				st.Advance(5);
			Check(Instance(scene, 3).overMove == null && Instance(scene, 5).overScale == null, 'tween $tween: nothing is left once back');
			Check(KDrawEffects.FillColour(Instance(scene, 1).effects, material) == 0x808080, 'tween $tween: the fill is the material\'s once back');
		}
		// A transition of no length is done at once.
		var s = Base();
		s.Instance(1, 10, 0, 0, [ZERO, ZERO, ONE], STILL).MouseOver(RECORD_MOUSE_OVER_MOVE, 0, 0, [1, -1, -1], [1, 0, 0]);
		var scene = Scene(StraightView(s));
		var state = new KMouseOverState(scene.instances[0], null, 10);
		state.SetOver(true);
		scene.SetFrame(1);
		Check(Near(scene.instances[0].world.TransformPoint(0, 0, 0), [1, 0, 0]), "a transition of 0 frames is done when the mouse comes");
	}

	/** The switches of the drawing modes hold while the mouse is over the instance; "pause scene" holds the clock. */
	static function SwitchesModesAndPauses() {
		var material = new KMaterial();
		material.flags = KMaterial.FLAG_LINES;
		material.fillShader = KMaterial.FST_NONE;
		// mode, then what the effects make of the material: fill shader, flags, distortion of an undistorted surface.
		var cases:Array<Array<Int>> = [
			[3, KMaterial.FST_FILL, KMaterial.FLAG_LINES, 0],
			[4, KMaterial.FST_NONE, KMaterial.FLAG_LINES, 0],
			[5, KMaterial.FST_NONE, KMaterial.FLAG_LINES, 0],
			[6, KMaterial.FST_NONE, 0, 0],
			[7, KMaterial.FST_NONE, KMaterial.FLAG_LINES | KMaterial.FLAG_SHAKING_LINES, 0],
			[8, KMaterial.FST_NONE, KMaterial.FLAG_LINES, 0],
			[9, KMaterial.FST_NONE, KMaterial.FLAG_LINES, 1],
			[10, KMaterial.FST_NONE, KMaterial.FLAG_LINES, 0]
		];
		for (c in cases) {
			var s = Base();
			s.Instance(1, 10, 0, 0, [ZERO, ZERO, ONE], STILL).MouseOverSwitch(c[0]);
			var scene = Scene(StraightView(s));
			var i = scene.instances[0];
			var state = new KMouseOverState(i, null, 10);
			state.SetOver(true);
			var e = i.effects;
			Check(KDrawEffects.FillShader(e, material) == c[1] && KDrawEffects.MaterialFlags(e, material) == c[2]
				&& KDrawEffects.Distorted(e, false) == (c[3] == 1), 'mode ${c[0]} while the mouse is over');
			state.SetOver(false);
			Check(KDrawEffects.FillShader(e, material) == material.fillShader && KDrawEffects.MaterialFlags(e, material) == material.flags
				&& !KDrawEffects.Distorted(e, false) && KDrawEffects.Distorted(e, true), 'mode ${c[0]} once the mouse has left');
		}
		var solid = new KMaterial();
		solid.fillShader = KMaterial.FST_CARTOON;
		var on = new KDrawEffects();
		on.fill = KDrawEffects.SWITCH_ON;
		Check(KDrawEffects.FillShader(on, solid) == KMaterial.FST_CARTOON, "switching the fill on keeps a fill the material has");

		var s = Base(0x118);
		s.Instance(1, 10, 0, 0, [ZERO, ZERO, ONE], STILL).MouseOverPause();
		var scene = Scene(StraightView(s));
		var timeline = new KTimeline(scene.header);
		timeline.Start();
		var host = new RecordingHost();
		var interaction = new KInteraction(scene, timeline, host);
		interaction.AfterFrame();
		interaction.MouseMove(320, 150);
		interaction.AfterFrame();
		var frame = timeline.Advance(1);
		Check(frame == 1 && timeline.playing, "the clock stands while the mouse is over a pausing instance");
		interaction.MouseMove(10, 10);
		interaction.AfterFrame();
		Check(timeline.Advance(1) == 11, "the clock goes on once the mouse has left it");
	}

	/** Drags and wheel steps, far beyond the limits and back, for each group on and off. */
	static function KeepsCameraControlsWithinLimits() {
		// The mouse input record, then drags (dx, dy), wheel steps, and the turns and zoom they must give.
		var cases:Array<{input:Array<Float>, drags:Array<Array<Float>>, steps:Array<Float>, expect:Array<Float>, what:String}> = [
			{input: [-15, 15, 1, -30, 10, 2, -1, 5, 0.5], drags: [[10, 4]], steps: [2], expect: [5, 4, 0.5], what: "within the limits"},
			{input: [-15, 15, 1, -30, 10, 2, -1, 5, 0.5], drags: [[1000, 1000]], steps: [100], expect: [15, 10, 5], what: "beyond the maximum"},
			{input: [-15, 15, 1, -30, 10, 2, -1, 5, 0.5], drags: [[-1000, -1000]], steps: [-100], expect: [-15, -30, -1], what: "beyond the minimum"},
			{input: [-15, 15, 1, -30, 10, 2, -1, 5, 0.5], drags: [[1000, 0], [-10, 0]], steps: [100, -2], expect: [10, 0, 4.5],
				what: "back from the limit at once"},
			{input: [15, -15, 1, 0, 0, 0, 0, 0, 0], drags: [[1000, 1000]], steps: [5], expect: [15, 0, 0], what: "limits given the wrong way round"},
			{input: [0, 0, 0, 0, 0, 0, -1, 5, 0.5], drags: [[100, 100]], steps: [1], expect: [0, 0, 0.25], what: "the turns off"},
			{input: [-15, 15, 1, -30, 10, 2, 0, 0, 0], drags: [[1, 1]], steps: [10], expect: [0.5, 1, 0], what: "the zoom off"}
		];
		for (c in cases) {
			var s = Base();
			s.Camera(1, 30, 5, [K(1, [0, -10, 0])], [K(1, [0, 0, 0])], []).CameraMouseInput(c.input);
			var scene = Scene(s.MainCamera(5));
			var input = new KCameraInput(scene.cameras[0]);
			for (d in c.drags)
				input.Drag(d[0], d[1]);
			for (w in c.steps)
				input.Wheel(w);
			Check(Near([input.turnZ, input.turnY, input.zoom], c.expect), 'camera controls ${c.what}: ${[input.turnZ, input.turnY, input.zoom]}');
			Check(input.scale == 1, 'camera controls ${c.what}: a camera that is no presentation camera does not scale');
		}
		// A presentation camera turns by hand only with "enable moving", without limits, and scales only with "enable scaling".
		for (flags in 0...4) {
			var s = Base();
			s.Camera(3, 30, 5, [K(1, [0, -10, 0])], [K(1, [0, 0, 0])], []).PresentationCamera([0, 0, 1], flags);
			var scene = Scene(s.MainCamera(5));
			var input = new KCameraInput(scene.cameras[0]);
			input.Drag(1000, 50);
			for (k in 0...100)
				input.Wheel(1);
			var moving = flags & 1 != 0;
			var scaling = flags & 2 != 0;
			Check(Near([input.turnZ, input.turnY], moving ? [500, 25] : [0, 0]), 'presentation flags $flags: the turn by hand');
			Check(Near([input.scale], [scaling ? KCameraInput.MAX_SCALE : 1]), 'presentation flags $flags: the scale within its limit');
			Check(input.zoom == 0, 'presentation flags $flags: no zoom without a zoom group');
		}
	}

	/**
	 * The view with the controls: the scene turns about the target (the
	 * point in front of the camera stays, a point beside it moves towards
	 * the viewer), the zoom brings the target closer, a presentation camera
	 * shows the scene turned by its initial rotation; and a scene through
	 * the interaction shows it.
	 */
	static function TurnsAboutThePivot() {
		var s = Base();
		s.Camera(1, 30, 5, [K(1, [0, -10, 0])], [K(1, [0, 0, 1])], []).CameraMouseInput([-90, 90, 1, -90, 90, 1, -5, 5, 1]);
		s.Camera(3, 30, 6, [K(1, [0, -10, 0])], [K(1, [0, 0, 0])], []).PresentationCamera([0, 0, 2], 0);
		var scene = Scene(s.MainCamera(5));
		var camera = scene.cameras[0];
		var input = new KCameraInput(camera);
		input.Drag(180, 0);
		var view = input.Apply(camera.view, 1);
		Check(Near(view.TransformPoint(0, 0, 1), camera.view.TransformPoint(0, 0, 1), 1e-5), "the target stays where it is seen");
		// Turned by 90 degrees counter-clockwise: the near side goes right, the right side away.
		Check(Near(view.TransformPoint(0, -1, 1), camera.view.TransformPoint(1, 0, 1), 1e-5), "a drag to the right turns the near side right");
		Check(Near(view.TransformPoint(1, 0, 1), camera.view.TransformPoint(0, 1, 1), 1e-5), "a drag to the right turns the scene about z");
		input = new KCameraInput(camera);
		input.Drag(0, 180);
		view = input.Apply(camera.view, 1);
		Check(Near(view.TransformPoint(0, -1, 1), camera.view.TransformPoint(0, 0, 0), 1e-5), "a drag down tilts the near side down");
		input.Wheel(3);
		view = input.Apply(camera.view, 1);
		var target = view.TransformPoint(0, 0, 1);
		Check(Near(target, [0, 0, camera.view.TransformPoint(0, 0, 1)[2] + 1.5], 1e-5), 'the wheel brings the target closer: $target');

		var presentation = new KCameraInput(scene.cameras[1]);
		presentation.Spin(45);
		Check(Near(presentation.Apply(scene.cameras[1].view, 1).TransformPoint(1, 0, 0), scene.cameras[1].view.TransformPoint(0, 1, 0), 1e-5),
			"a presentation camera spins the scene by its rotation a frame: 2 degrees a frame over 45 frames");

		var interaction = new KInteraction(scene, null, new RecordingHost());
		interaction.MouseDown(300, 150);
		interaction.MouseMove(330, 150);
		interaction.MouseMove(360, 150);
		interaction.MouseUp(360, 150);
		scene.SetFrame(1);
		interaction.AfterFrame();
		var expected = new KCameraInput(camera);
		expected.Drag(60, 0);
		Check(Near([for (i in 0...16) scene.view.e[i]], [for (i in 0...16) expected.Apply(camera.view, 1).e[i]], 1e-9),
			"a drag through the interaction turns the view the movie shows");

		// The spin of a presentation camera runs with the movie's frames, rests while the button is held and in a scene shown at one frame.
		var p = Base(0x118, 10);
		p.Camera(3, 30, 6, [K(1, [0, -10, 0])], [K(1, [0, 0, 0])], []).PresentationCamera([0, 0, 2], 1);
		var shown = Scene(p.MainCamera(6));
		var timeline = new KTimeline(shown.header);
		timeline.Start();
		var spinning = new KInteraction(shown, timeline, new RecordingHost());
		spinning.Advance(1);
		Check(Near(spinning.input.spin, [0, 0, 20]), 'a second of 10 frames spins the presentation by 20 degrees: ${spinning.input.spin}');
		spinning.MouseDown(100, 100);
		spinning.Advance(1);
		spinning.MouseUp(100, 100);
		timeline.ShowAndStop(5);
		spinning.Advance(1);
		Check(Near(spinning.input.spin, [0, 0, 20]), 'the spin rests while the button is held and at a frame shown for good: ${spinning.input.spin}');
	}

	static function ChecksLinks() {
		var followed = ["http://example.com/", "HTTPS://example.com/a?b#c", "mailto:someone@example.com", "page.html", "/a/b", "//example.com/x",
			"?q=1", "#part", "a/b:c", "  http://example.com/  "];
		var refused = ["javascript:alert(1)", "JavaScript:alert(1)", " javascript:alert(1)", "java\tscript:alert(1)", "java\nscript:x",
			"\x01javascript:x", "data:text/html,<script>x</script>", "vbscript:msgbox", "file:///etc/passwd", "ftp://example.com/", "", " \t "];
		for (url in followed)
			Check(KLinkCheck.Refusal(url) == null, 'the link "$url" is followed');
		for (url in refused)
			Check(KLinkCheck.Refusal(url) != null, 'the link "$url" is refused');
		Check(KLinkCheck.Clean(" http://a/\tb\n ") == "http://a/b", "the address is cleaned as a browser cleans it");
		var targets = [for (t in [0, 1, 2, 3, 7]) KLinkCheck.TargetName(t)];
		Check(targets.join(" ") == "_self _blank _parent _top _blank", 'the link targets: $targets');
	}

	/** Clicks on the link scene: a followed link, a refused one, a press that was a drag, a release elsewhere. */
	static function FollowsClicks() {
		var scene = Scene(SceneFixtures.Links());
		var host = new RecordingHost();
		var interaction = new KInteraction(scene, null, host);
		var at = (x:Float) -> Pixel(scene, [x, 0, 0]);
		var click = (p:Array<Float>) -> {
			interaction.MouseDown(p[0], p[1]);
			interaction.MouseUp(p[0] + 1, p[1]);
		};
		for (link in SceneFixtures.LINKS)
			click(at(link.x));
		var left = at(-2);
		interaction.MouseDown(left[0], left[1]);
		interaction.MouseMove(left[0] + 10, left[1]);
		interaction.MouseMove(left[0], left[1]);
		interaction.MouseUp(left[0], left[1]);
		interaction.MouseDown(left[0], left[1]);
		var middle = at(0);
		interaction.MouseUp(middle[0], middle[1]);
		click(at(1));
		Check(host.calls.length == 3, 'only the clicks on links count: ${host.calls}');
		Check(host.calls[0] == "navigate landed.html?from=self _self", 'a link opens in its own window: ${host.calls[0]}');
		Check(host.calls[1] == "navigate popup.html _blank", 'a link opens in a new window: ${host.calls[1]}');
		Check(StringTools.startsWith(host.calls[2], "report link refused: instance 3: ") && host.calls[2].indexOf("javascript") > 0,
			'a script link is refused with a message: ${host.calls[2]}');
	}

	/** A photo-target click flies the view to the camera over its transition, and the movie looks through that camera after it. */
	static function FliesToPhotoTargets() {
		var s = Base(0x118, 10);
		s.Instance(1, 10, 0, 0, [ZERO, ZERO, ONE], STILL).PhotoTargetClick(20, 7);
		s.Instance(2, 10, 0, 0, [[2, 0, 0], ZERO, ONE], STILL).PhotoTargetClick(20, 99);
		s.Camera(2, 45, 7, [K(1, [0, -10, 5])], [K(1, [0, 0, 0])], []).CameraMouseInput([-15, 15, 1, 0, 0, 0, 0, 0, 0]);
		var scene = Scene(StraightView(s));
		var start = scene.view.Clone();
		var startEye = KViewFlight.Pose(start);
		var host = new RecordingHost();
		var interaction = new KInteraction(scene, null, host);
		var centre = Pixel(scene, [0, 0, 0.5]);
		interaction.MouseDown(centre[0], centre[1]);
		interaction.MouseUp(centre[0], centre[1]);
		Check(interaction.flight != null, "a click on a photo-target instance starts a flight");
		var camera = scene.cameras[0];
		interaction.Advance(1);
		scene.SetFrame(1);
		interaction.AfterFrame();
		var halfway = KViewFlight.Pose(scene.view);
		Check(Near([halfway[0], halfway[1], halfway[2]], [0, -5, 7.5], 1e-5), 'halfway the eye is halfway: $halfway');
		Check(scene.projection.e[5] > 1 / Math.tan(22.5 * Math.PI / 180) && scene.projection.e[5] < 1 / Math.tan(15 * Math.PI / 180),
			"halfway the projection is between the two");
		interaction.Advance(1.5);
		scene.SetFrame(1);
		interaction.AfterFrame();
		Check(interaction.flight == null && interaction.camera == camera, "after the transition the movie looks through the camera");
		Check(Near([for (i in 0...16) scene.view.e[i]], [for (i in 0...16) camera.view.e[i]], 1e-9), "the view is the camera's");
		Check(interaction.input != null && interaction.input.camera == camera, "the camera's own controls take over");
		var beside = Pixel(scene, [2, 0, 0.5]);
		interaction.MouseDown(beside[0], beside[1]);
		interaction.MouseUp(beside[0], beside[1]);
		Check(interaction.flight == null && host.calls.length == 1 && host.calls[0].indexOf("camera 99") > 0,
			'a click towards a camera the scene lacks only tells the page: ${host.calls}');
		// The pose of a view through a static view keeps its zoom.
		var back = KViewFlight.FromPose(startEye);
		Check(Near([for (i in 0...16) back.e[i]], [for (i in 0...16) start.e[i]], 1e-9), "a view comes back whole from its pose");
	}

	/** With the API mouse events flag the host hears of every mouse event on an instance, with its id; without it of none. */
	static function SendsObjectEvents() {
		for (flags in [0x118, 0x198]) {
			var s = Base(flags);
			s.Instance(0xABCDE, 10, 0, 0, [[-2, 0, 0], ZERO, ONE], STILL);
			s.Instance(2, 10, 0, 0, [[2, 0, 0], ZERO, ONE], STILL);
			var scene = Scene(StraightView(s));
			var host = new RecordingHost();
			var interaction = new KInteraction(scene, null, host);
			var left = Pixel(scene, [-2, 0, 0.5]);
			var right = Pixel(scene, [2, 0, 0.5]);
			interaction.MouseMove(left[0], left[1]);
			interaction.AfterFrame();
			interaction.MouseDown(left[0], left[1]);
			interaction.MouseUp(left[0], left[1]);
			interaction.MouseMove(right[0], right[1]);
			interaction.AfterFrame();
			interaction.MouseLeave();
			var expected = flags == 0x198 ? [
				'${KInteraction.EVENT_OVER} ${0xABCDE}',
				'${KInteraction.EVENT_DOWN} ${0xABCDE}',
				'${KInteraction.EVENT_UP} ${0xABCDE}',
				'${KInteraction.EVENT_CLICK} ${0xABCDE}',
				'${KInteraction.EVENT_OUT} ${0xABCDE}',
				'${KInteraction.EVENT_OVER} 2',
				'${KInteraction.EVENT_OUT} 2'
			] : [];
			Check(host.calls.join(", ") == expected.join(", "), 'object events with flags $flags: ${host.calls}');
		}
	}

	/**
	 * A view smaller than the stage, in its middle: the mouse points into it
	 * where it lies, and around it at nothing, not even at a box that runs on
	 * past the view's edges.
	 */
	static function PicksWhereTheViewLies() {
		var s = Base(0x198);
		s.Instance(1, 10, 0, 0, [ZERO, ZERO, [30, 1, 1]], STILL);
		var scene = Scene(StraightView(s));
		var host = new RecordingHost();
		var interaction = new KInteraction(scene, null, host);
		interaction.SetViewOrigin(100, 50);
		var centre = Pixel(scene, [0, 0, 0.5]);
		var presses = [
			{what: "on the box where the view shows it", x: centre[0] + 100, y: centre[1] + 50, hits: true},
			{what: "on the box's place on a view at the corner", x: centre[0], y: centre[1] - 60, hits: false},
			{what: "left of the view, in line with the box", x: 50.0, y: centre[1] + 50, hits: false},
			{what: "right of the view, in line with the box", x: 100 + 640 + 10.0, y: centre[1] + 50, hits: false}
		];
		for (p in presses) {
			host.calls = [];
			interaction.MouseDown(p.x, p.y);
			interaction.MouseUp(p.x, p.y);
			Check((host.calls.indexOf('${KInteraction.EVENT_DOWN} 1') >= 0) == p.hits, 'a press ${p.what}: ${host.calls}');
		}
	}

	/** A box that the animation brings under a still mouse is over it once it gets there, and no longer once it has gone. */
	static function LooksAgainWhenTheSceneMoves() {
		var s = Base(0x198);
		s.Instance(1, 10, 0, 0, [[3, 0, 0], ZERO, ONE], [[K(1, [0, 0, 0]), K(11, [-3, 0, 0]), K(21, [-6, 0, 0])], [], []]);
		var scene = Scene(StraightView(s));
		var host = new RecordingHost();
		var interaction = new KInteraction(scene, null, host);
		var centre = Pixel(scene, [0, 0, 0.5]);
		interaction.MouseMove(centre[0], centre[1]);
		interaction.AfterFrame();
		interaction.AfterFrame();
		Check(host.calls.length == 0, 'nothing is under the mouse at first: ${host.calls}');
		scene.SetFrame(11);
		interaction.AfterFrame();
		Check(host.calls.join(", ") == '${KInteraction.EVENT_OVER} 1', 'the box the animation brings is under the mouse: ${host.calls}');
		scene.SetFrame(21);
		interaction.AfterFrame();
		Check(host.calls.length == 2 && host.calls[1] == '${KInteraction.EVENT_OUT} 1', 'the box that has gone is no longer: ${host.calls}');
	}

	/**
	 * Idle: the scene stands as at the last frame while nothing moves it. A
	 * frame after anything the mouse did, or while a change is under way,
	 * is not idle.
	 */
	static function TellsWhenItLeavesTheSceneAsItStands() {
		var frame = (interaction:KInteraction, seconds:Float) -> {
			interaction.Advance(seconds);
			interaction.scene.SetFrame(1);
			interaction.AfterFrame();
		};
		var s = Base();
		s.Instance(1, 10, 0, 0, [ZERO, ZERO, ONE], STILL);
		var plain = new KInteraction(Scene(StraightView(s)), null, new RecordingHost());
		Check(plain.Idle(), "a scene without reactions is idle");
		var centre = Pixel(plain.scene, [0, 0, 0.5]);
		plain.MouseMove(centre[0], centre[1]);
		Check(!plain.Idle(), "a mouse move makes the next frame");
		frame(plain, 0.1);
		Check(plain.Idle(), "a scene without reactions is idle with the mouse over it");

		s = Base();
		s.Instance(1, 10, 0, 0, [ZERO, ZERO, ONE], STILL).MouseOver(RECORD_MOUSE_OVER_COLOR, 10, 0, [1, -1, -1], [0xFFFFFF]);
		var hover = new KInteraction(Scene(StraightView(s)), null, new RecordingHost());
		Check(hover.Idle(), "the mouse away from the scene leaves it idle");
		centre = Pixel(hover.scene, [0, 0, 0.5]);
		hover.MouseMove(centre[0], centre[1]);
		frame(hover, 0.1);
		frame(hover, 0.5);
		Check(hover.hovered == hover.scene.instances[0] && !hover.Idle(), "not idle with the mouse over an instance that reacts");
		hover.MouseLeave();
		frame(hover, 0.1);
		Check(!hover.Idle(), "not idle while the change goes back");
		frame(hover, 5);
		Check(hover.Idle(), "idle once the change is back");
		hover.MouseDown(0, 0);
		Check(!hover.Idle(), "not idle with the button held");
		hover.MouseUp(0, 0);
		frame(hover, 0.1);
		hover.MouseLeave();
		frame(hover, 0.1);
		Check(hover.Idle(), "idle after a click and the mouse gone");

		s = Base();
		s.Camera(2, 45, 7, [K(1, [0, -10, 5])], [K(1, [0, 0, 0])], []).CameraMouseInput([-15, 15, 1, 0, 0, 0, 0, 0, 0]).MainCamera(7);
		var camera = new KInteraction(Scene(s), null, new RecordingHost());
		Check(camera.input != null && !camera.Idle(), "a camera the mouse turns is never idle");
	}
}
