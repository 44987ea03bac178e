import com.quarnell.ombrisk3d.scene.KSceneHeader;
import com.quarnell.ombrisk3d.scene.KSceneRecordCodes.*;
import haxe.io.Bytes;

/**
 * Scenes of the reference encoder that the build and the tests share.
 *
 * EveryRecordKind is a scene as the editor publishes one, with a record of
 * every code the stream knows: three materials (solid, cartoon with
 * points, textured), a 3D text (an array of two letters and one element
 * whose resource is missing), an imported mesh with texture coordinates,
 * a resource for each creator record, nested groups with pivots and base
 * layers (one whose parent follows it, one whose parent is missing), an
 * instance of every resource with every click and mouse-over record, an
 * instance of a missing resource, cameras of the four types with their
 * mouse input and presentation records, the main camera, a point and a
 * directional light, and two textures (one with alpha, one used by no
 * material). Its tracks hold keys of both interpolations and of every
 * easing.
 *
 * The interaction scenes show boxes in the editor's view straight down the
 * z axis (a perspective of zoom 1 from 10 units away), so that a box at x
 * stands 150 / (10 tan 15 degrees) x pixels right of the stage's centre:
 * Links (three boxes with a link each), Hover (a box whose fill changes
 * colour under the mouse) and CameraInput (two boxes seen through a target
 * camera with drag and wheel limits).
 *
 * StillInstances: twelve boxes of one look in a row that stand where
 * they are, of more vertices together than a chunk holds.
 */
class SceneFixtures {
	public static inline var TOTAL_FRAMES = 120;

	static var ZERO = [0.0, 0.0, 0.0];
	static var ONE = [1.0, 1.0, 1.0];

	/** The encoder after the whole scene: its bytes, and its count of records by code. */
	public static function EveryRecordKind():ReferenceSceneEncoder {
		var s = new ReferenceSceneEncoder().Header(0x203040, 640, 300, 0, 0, 0x118, 24, TOTAL_FRAMES);
		s.Ambient(0x101010);

		s.Material(1, 0xCC2200, 1.0, 0xFFFFFF, 0x4, 0, 1, 1, 0.1, 20).MaterialLines(0x000000, 1.0, 0.02);
		s.Material(2, 0x22CC00, 0.5, 0x808080, 0xE, 1, 2, 2, 0.2, 40).MaterialLines(0x0000FF, 2.0, 0.05).CartoonShader(5, 0x000000, 3.0)
			.SurfacePoints(0xFFFF00, 2.0);
		s.Material(3, 0xFFFFFF, 1.0, 0xFFFFFF, 0, 0, 3, 1, 0.1, 20).MaterialLines(0x000000, 1.0, 0.02).MaterialTexture(20, 1);

		var smooth = ReferenceSceneEncoder.SmoothCosine(30);
		var common = (id:Int) -> s.Resource(id).SmoothAngle(smooth);
		// A 3D text: the array, then its letters under the ids that follow it.
		s.ResourceArray(100, [[101, 0, 0, 0], [102, 0.6, 0, 0], [199, 1.2, 0, 0]]).SmoothAngle(smooth).ResourceMaterial(1, false, 0.05);
		var square = [[0.0, 0.0], [0.5, 0.0], [0.5, 0.5], [0.0, 0.5], [0.0]];
		common(101).Extrude(RECORD_LINEAR_EXTRUDE, [square], 0.2, 1, 0x07, false).ResourceMaterial(1, false, 0.05);
		common(102).Extrude(RECORD_LINEAR_EXTRUDE, [[[0.0, 0.0], [0.4, 0.0], [0.2, 0.6], [0.0]]], 0.2, 1, 0x07, true).ResourceMaterial(1, false, 0.05);
		common(103).Mesh([0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0], [
			{a: 0, b: 1, c: 2, flags: 0x3, uv: [0, 0, 1, 0, 1, 1]},
			{a: 0, b: 2, c: 3, flags: 0xE, uv: [0, 0, 1, 1, 0, 1]}
		], true).ResourceMaterial(3, false, 0.05);
		common(104).Torus(1.0, 0.25, 6, 8, 3).ResourceMaterial(1, true, 0.1);
		common(105).TiledTorus(1.0, 0.25, 6, 8, 1, [1, 1, 0, 2, 1, 1]).ResourceMaterial(2, false, 0.05);
		common(106).TexturedPlane(1.0, 2.0, 2, 3, 1).ResourceMaterial(3, false, 0.05);
		common(107).Plane(1.0, 3, 2).ResourceMaterial(1, false, 0.05);
		common(108).TiledPlane(1.0, 4, 4, [1, 1, 0, 1, 1, 1]).ResourceMaterial(1, false, 0.05);
		common(109).Box(1.0).ResourceMaterial(1, false, 0.05);
		common(110).SegmentedBox(1.0, 2, 2).ResourceMaterial(1, false, 0.05);
		common(111).TilledBox(false, 2, 1.0, 3, [1, 1, 0, 1, 1, 0]).ResourceMaterial(2, false, 0.05);
		common(112).TilledBox(true, 1, 1.0, 3, [2, 1, 1, 1, 2, 0]).ResourceMaterial(2, false, 0.05);
		common(113).Sphere(0.5, 8, 1).ResourceMaterial(1, false, 0.05);
		common(114).TiledSphere(0.5, 8, 1, [1, 1, 0, 1, 1, 1]).ResourceMaterial(1, false, 0.05);
		common(115).ExtrudedSphere(0.5, 6, 0x5, 50, 60, 0.1, 0.5).ResourceMaterial(1, false, 0.05);
		common(116).FullCylinder(0.5, 1.0, 8, 1).ResourceMaterial(1, false, 0.05);
		common(117).SlicedCylinder(0.5, 1.0, 8, 270, 1).ResourceMaterial(1, false, 0.05);
		common(118).Arrow(90, 2.5465, 4, 0.2, 0.2, 0.8, 0.6).ResourceMaterial(1, false, 0.05);
		common(119).Extrude(RECORD_RADIAL_EXTRUDE, [[[0.5, 0.0], [1.0, 0.0], [1.0, 0.5], [0.5, 0.5]]], 0.4, 6, 0x0F, true).ResourceMaterial(1, false, 0.05);
		common(120).Gear(6, 0.25, 0.5, 1.0, 0.25, 0.5, 1, 30, 0.1).ResourceMaterial(2, false, 0.05);

		// Groups in ascending id: A at the top, B inside A, C inside D (which
		// follows it), D at the top, E inside a group the stream lacks.
		var groupA = 0xA00001;
		var groupB = 0xA00002;
		var groupC = 0xA00003;
		var groupD = 0xA00004;
		var groupE = 0xA00005;
		s.Group(groupA, 0, [[1, 0, 0], [0, 0, 30], ONE], [
			[Key(1, [0, 0, 0], 0, 0), Key(60, [0, 2, 0], 0, 1, [0.5, -1, -1]), Key(120, [0, 2, 1], 0, 0)],
			[Key(1, [0, 0, 0], 1, 2, [0.75, -1, -1]), Key(120, [0, 0, 360], 1, 0)],
			[]
		]).GroupPivot([0.5, 0, 0]);
		s.Group(groupB, groupA, [[0, 1, 0], ZERO, [2, 2, 2]], [
			[],
			[Key(1, [0, 0, 0], 1, 3, [0.5, -1, -1]), Key(61, [90, 0, 0], 1, 4, [3, 0.5, -0.5]), Key(120, [90, 45, 0], 1, 0)],
			[Key(1, [1, 1, 1], 1, 5, [2, -0.5, 0.5]), Key(100, [0.5, 0.5, 0.5], 1, 0)]
		]).GroupPivot([0, 0, 1]);
		s.Group(groupC, groupD, [ZERO, [10, 20, 30], ONE], [[], [], []]);
		s.Group(groupD, 0, [[0, 0, 2], ZERO, [1, 1, 0.5]], [[Key(1, [0, 0, 0], 1, 6, [4, 0, 0]), Key(80, [3, 0, 0], 1, 0)], [], []]);
		s.Group(groupE, 0xA000FF, [[5, 5, 5], ZERO, ONE], [[], [], []]);

		// Instances in ascending id, each with what clicks and the mouse over it do.
		var still = [[], [], []];
		s.Instance(1, 100, groupB, 0, [[0.1, 0.2, 0.3], [0, 90, 0], [1, 2, 3]], [
			[Key(1, [0, 0, 0], 0, 0, null, [0, 0, 0], [1, 0, 0]), Key(30, [3, 0, 0], 0, 2, [1, -1, -1], [0, -1, 0], [0, 1, 0]), Key(90, [3, 3, 0], 0, 0)],
			[Key(1, [0, 0, 0], 1, 1, [-1, -1, -1]), Key(90, [0, 0, 180], 1, 0)],
			[Key(1, [1, 1, 1], 1, 0), Key(45, [2, 2, 2], 1, 0)]
		]).InstancePivot([0.25, 0.25, 0]).LinkClick("http://example.com/a?b=c", 1)
			.MouseOver(RECORD_MOUSE_OVER_COLOR, 10, 1, [1, -1, -1], [0xFF8800]);
		s.Instance(2, 103, groupC, 0, [ZERO, ZERO, ONE], still).PhotoTargetClick(12, 3).MouseOver(RECORD_MOUSE_OVER_LINES_COLOR, 20, 4, [5, -1, -1], [0x00FF00]);
		s.Instance(3, 104, groupE, 0, [[0, 0, 1], ZERO, ONE], still).MouseOver(RECORD_MOUSE_OVER_MOVE, 10, 2, [1, -1, -1], [0, 0, 0.5]);
		s.Instance(4, 105, 0, 0, [[2, 0, 0], ZERO, ONE], still).MouseOver(RECORD_MOUSE_OVER_ROTATE, 10, 5, [5, -1, -1], [0, 0, 90]);
		s.Instance(5, 106, 0, 0, [[4, 0, 0], ZERO, ONE], still).MouseOver(RECORD_MOUSE_OVER_SCALE, 10, 6, [5, -1, -1], [1.5, 1.5, 1.5]);
		s.Instance(6, 107, 0, 0, AtOrigin(), still).MouseOverSwitch(6);
		s.Instance(7, 108, 0, 0, AtOrigin(), still).MouseOverPause();
		for (i in 0...12)
			s.Instance(8 + i, 109 + i, groupD, 0, [[i * 1.5, -2, 0], ZERO, ONE], still);
		s.Instance(20, 77, 0, 0, AtOrigin(), still);

		// Cameras: free, target (the main camera), photo target, presentation.
		s.Camera(0, 30, 1, [Key(1, [0, -10, 2], 0, 0)], [], [Key(1, [90, 0, 0], 1, 0), Key(120, [90, 0, 90], 1, 0)]);
		s.Camera(1, 45, 2, [Key(1, [-8, -8, 5], 0, 0), Key(60, [8, -8, 5], 0, 3, [1, -1, -1]), Key(120, [8, 8, 5], 0, 0)],
			[Key(1, [0, 0, 0], 0, 0), Key(120, [1, 1, 0], 0, 0)], [Key(1, [0, 0, 0], 1, 0), Key(120, [0, 0, 15], 1, 0)]);
		s.Camera(2, 35, 3, [Key(1, [6, 0, 1], 0, 0)], [Key(1, [0, 0, 1], 0, 0)], [Key(1, [0, 0, -10], 1, 0)])
			.CameraMouseInput([-15, 15, 2, 0, 0, 0, -1, 5, 0.5]);
		s.Camera(3, 60, 4, [Key(1, [0, 5, 5], 0, 0)], [Key(1, [0, 0, 0], 0, 0)], [])
			.CameraMouseInput([0, 0, 0, -15, 15, 2, 0, 0, 0]).PresentationCamera([0, 0, 1], 3);
		s.MainCamera(2);

		s.Light(0, 0xFFEEDD, 1, [Key(1, [0, 0, 5], 0, 0), Key(120, [5, 0, 5], 0, 0)], []);
		s.Light(1, 0x8080FF, 2, [], [Key(1, [45, 0, 0], 1, 0), Key(120, [45, 0, 90], 1, 0)]);

		s.Texture(true, 20, ReferenceSceneEncoder.Png(2, 2, true, [0xFFFF0000, 0x8000FF00, 0x400000FF, 0x00FFFFFF]));
		s.Texture(false, 21, ReferenceSceneEncoder.Png(2, 1, false, [0x123456, 0xABCDEF]));
		return s.End();
	}

	public static function StillInstances():ReferenceSceneEncoder {
		var s = new ReferenceSceneEncoder().Header(0x000000).Ambient(0x202020);
		s.Material(1, 0xC04020, 1.0, 0xFFFFFF, 0, 0, 1, 1, 0.1, 20);
		s.Resource(1).SmoothAngle(ReferenceSceneEncoder.SmoothCosine(30)).SegmentedBox(1.0, 20, 1).ResourceMaterial(1, false, 0);
		for (i in 0...12)
			s.Instance(10 + i, 1, 0, 0, [[1.5 * i - 8.25, 0, 0], [0, 10 * i, 20], ONE], [[], [], []]);
		return s.StaticView(true, [-30, 0, 0], [0, 0, 0], 0.2).End();
	}

	/**
	 * A lit torus in the middle of the view that stands still, on a
	 * background of #203050, in a movie that resizes with its page: where
	 * the picture lies in the player and what it covers show at any size.
	 */
	public static function StillTorus():ReferenceSceneEncoder {
		var s = new ReferenceSceneEncoder().Header(0x203050, 640, 300, 0, 0, 0x118 | KSceneHeader.FLAG_RESIZE).Ambient(0x404040);
		s.Material(1, 0xE04020, 1.0, 0xFFFFFF, 0, 0, 1, 1, 0.1, 20);
		s.Resource(1).SmoothAngle(ReferenceSceneEncoder.SmoothCosine(30)).Torus(1.0, 0.4, 24, 48, 0).ResourceMaterial(1, false, 0);
		s.Instance(10, 1, 0, 0, [ZERO, ZERO, ONE], [[], [], []]);
		s.Light(0, 0xFFFFFF, 20, [Key(1, [3, -4, 3], 0, 0)], []);
		return s.StaticView(true, [-60, 0, 0], [0, 0, 0], 0.3).End();
	}

	/** The stage of the interaction scenes, and where on it x = 1 (at z = 0) stands from the centre, in pixels. */
	public static inline var INTERACTION_WIDTH = 640;
	public static inline var INTERACTION_HEIGHT = 300;
	public static var PIXELS_PER_UNIT(default, never):Float = 150 / (10 * Math.tan(15 * Math.PI / 180));

	/** The colours of the interaction scenes: background, box, and the fill under the mouse. */
	public static inline var INTERACTION_BACKGROUND = 0x000040;
	public static inline var BOX_COLOUR = 0xE02020;
	public static inline var HOVER_COLOUR = 0x20E020;

	/** The links of the Links scene, left to right, with their targets (0 self, 1 blank). */
	public static var LINKS(default, never):Array<{url:String, target:Int, x:Float}> = [
		{url: "landed.html?from=self", target: 0, x: -2.0},
		{url: "popup.html", target: 1, x: 0.0},
		{url: " java	script:window.ombriskMessage('script ran')", target: 0, x: 2.0}
	];

	/** A header, the ambient, an unlit solid material (1) and a box (10) of `size`, for the interaction scenes. */
	static function InteractionBase(size:Float, ?flags = 0x118):ReferenceSceneEncoder {
		var s = new ReferenceSceneEncoder().Header(INTERACTION_BACKGROUND, INTERACTION_WIDTH, INTERACTION_HEIGHT, 0, 0, flags, 24, TOTAL_FRAMES);
		s.Ambient(0x000000);
		s.Material(1, BOX_COLOUR, 1.0, 0xFFFFFF, 0, 0, 1, 0, 0.1, 20).MaterialLines(0x000000, 1.0, 0.02);
		s.Resource(10).SmoothAngle(ReferenceSceneEncoder.SmoothCosine(30)).Box(size).ResourceMaterial(1, false, 0.05);
		return s;
	}

	/** The editor's view down the z axis from 10 units away, zoom 1. */
	static function StraightView(s:ReferenceSceneEncoder):ReferenceSceneEncoder {
		return s.StaticView(true, ZERO, ZERO, 11 / 30);
	}

	/** Three boxes of side 1.2 at the x of LINKS, each opening its link. */
	public static function Links():ReferenceSceneEncoder {
		var s = InteractionBase(1.2);
		for (i in 0...LINKS.length) {
			var link = LINKS[i];
			s.Instance(1 + i, 10, 0, 0, [[link.x, 0, 0], ZERO, ONE], [[], [], []]).LinkClick(link.url, link.target);
		}
		return StraightView(s).End();
	}

	/** A box of side 2 at the centre whose fill turns HOVER_COLOUR over 6 frames (a quarter of a second) with an ease in-out. */
	public static function Hover():ReferenceSceneEncoder {
		var s = InteractionBase(2.0);
		s.Instance(1, 10, 0, 0, AtOrigin(), [[], [], []]).MouseOver(RECORD_MOUSE_OVER_COLOR, 6, 3, [0.5, -1, -1], [HOVER_COLOUR]);
		return StraightView(s).End();
	}

	/**
	 * Two boxes, one of side 1 at the origin and one of side 0.6 at x = 2,
	 * seen from 10 units down the y axis by a target camera aimed at the
	 * origin; a drag turns the scene about z within -15 to 15 degrees (half
	 * a degree a pixel), the wheel brings the camera from 0 to 4 units closer
	 * (half a unit a step). The vertical drag is off.
	 */
	public static function CameraInput():ReferenceSceneEncoder {
		var s = InteractionBase(1.0);
		s.Resource(11).SmoothAngle(ReferenceSceneEncoder.SmoothCosine(30)).Box(0.6).ResourceMaterial(1, false, 0.05);
		s.Instance(1, 10, 0, 0, AtOrigin(), [[], [], []]);
		s.Instance(2, 11, 0, 0, [[2, 0, 0], ZERO, ONE], [[], [], []]);
		s.Camera(1, 30, 5, [Key(1, [0, -10, 0], 0, 0)], [Key(1, [0, 0, 0], 0, 0)], []).CameraMouseInput([-15, 15, 1, 0, 0, 0, 0, 4, 1]);
		return s.MainCamera(5).End();
	}

	/** A key at `frame` holding `value`, of interpolation 0 (Bezier) or 1 (linear), with its easing. */
	static function Key(frame:Int, value:Array<Float>, interpolation:Int, easing:Int, ?parameters:Array<Float>, ?inTangent:Array<Float>,
			?outTangent:Array<Float>):ReferenceSceneEncoder.Key {
		return {
			frame: frame,
			value: value,
			interpolation: interpolation,
			easing: easing,
			parameters: parameters,
			inTangent: inTangent,
			outTangent: outTangent
		};
	}

	/** The base layer of an object at the origin. */
	static function AtOrigin():Array<Array<Float>> {
		return [ZERO, ZERO, ONE];
	}
}
